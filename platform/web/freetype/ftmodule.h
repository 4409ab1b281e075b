/* The FreeType modules of the browser build: the game's fonts are TrueType outlines, drawn
   anti-aliased (SDL_ttf's blended text). The TrueType driver and its sfnt tables, the auto-hinter
   (for a font that brings no hinting of its own) and the anti-aliasing renderer; the PostScript
   glyph names for the fonts' post tables. Type 1, CFF, CID, PFR, Type 42, Windows, PCF and BDF
   fonts, the monochrome, signed-distance and SVG renderers are not built in.
   scripts/web-deps.sh puts this file in place of FreeType's own module list. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
