// Every file the game loads by name, with the size a real art set for the 768 x 1024 design space would
// give it. Hit tests run on image bounds, so the sizes below are part of how the screens play; the
// comments say which layout each size serves.
#include "asset_table.h"

#include <cstdio>

namespace assetgen {

namespace {

using K = Kind;
using F = Figure;

// clang-format off
const Asset kTable[] = {
  // ---- Loading screen ------------------------------------------------------------------------------
  {.name = "Loading_Background.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0xC9A7F0FF, .label = "Loading"},
  {.name = "Loding_Lumaire_Title.png", .w = 600, .h = 200, .kind = K::Title, .colour = 0xFF7FBFFF, .label = "Glowup"},
  // Four frames of the spinning icon, 0.5 s each.
  {.name = "Loading-%d.png", .first = 1, .last = 4, .w = 200, .h = 200, .kind = K::LoadingIcon, .colour = 0xFFFFFFFF},

  // ---- Main menu -----------------------------------------------------------------------------------
  {.name = "main_bg.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0x9FD8F5FF, .label = "Main menu"},
  // Title per language, centred at (376, 912): 620 x 190 stays inside the top of the screen.
  {.name = "Language_title_%d_lotusveil.png", .first = 1, .last = 11, .w = 620, .h = 190, .kind = K::Title,
   .colour = 0xFF7FBFFF, .label = "Glowup"},
  // The greeting girl at (266, 417); frame 2 blinks.
  {.name = "Character-%d.png", .first = 1, .last = 2, .w = 420, .h = 760, .kind = K::MenuCharacter, .colour = 0xF6C7A8FF},
  {.name = "Play-Button.png", .w = 260, .h = 130, .kind = K::Button, .colour = 0x4CC36BFF, .label = "PLAY"},
  // 100 x 100: at (60, 850) on the makeup screen it stays clear of the settings button above it
  // (that one is 96 x 1.2 = 115 tall at y 960).
  {.name = "video_ads_button.png", .w = 100, .h = 100, .kind = K::Button, .colour = 0xF2A33AFF, .label = "Video"},
  {.name = "Description.png", .w = 100, .h = 100, .kind = K::Button, .colour = 0x6FA8DCFF, .label = "Info"},
  {.name = "Multi_Button_lotusveil.png", .w = 120, .h = 120, .kind = K::Button, .colour = 0x8E7CC3FF, .label = "Lang"},

  // ---- Language popup ------------------------------------------------------------------------------
  {.name = "black_bg_lotusveil.png", .w = 768, .h = 1024, .kind = K::Shade, .colour = 0x000000AA},
  // The panel slides in over the centre; it holds the 3 x 4 grid of language buttons and the close
  // button at (670, 860).
  {.name = "popup_lotusveil.png", .w = 680, .h = 780, .kind = K::Panel, .colour = 0xFFE4F2FF, .label = "Language"},
  // 80 x 80 at 0.8-0.9, hanging from y 860: clear of the third language button's top (786).
  {.name = "PopUp_Close_lotusveil.png", .w = 80, .h = 80, .kind = K::Button, .colour = 0xE06666FF, .label = "X"},
  // 210 x 130 at 0.6-0.7 on a 200 x 170 grid: neighbours never overlap.
  {.name = "Language_%d_lotusveil.png", .first = 1, .last = 11, .w = 210, .h = 130, .kind = K::Button, .colour = 0,
   .label = "language"},

  // ---- Settings panels -----------------------------------------------------------------------------
  // The settings button (x 1.2 = 115) covers the four others (96) while the fan is closed, so no part of
  // a lower button shows beside it; the fan spacing of 120 leaves gaps between opened buttons.
  {.name = "Setting-Button.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0x7F8C9AFF, .label = "Settings"},
  {.name = "Rate-Us.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0xF1C232FF, .label = "Rate"},
  {.name = "Menu-Button.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0x6AA84FFF, .label = "Menu"},
  {.name = "Sound-On.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0x3D85C6FF, .label = "Sound"},
  {.name = "Sound-Off.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0x999999FF, .label = "Mute"},
  {.name = "main_Share-Button.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0x45B5AAFF, .label = "Share"},
  {.name = "More.png", .w = 96, .h = 96, .kind = K::Button, .colour = 0xC27BA0FF, .label = "More"},

  // ---- Rate-us popup -------------------------------------------------------------------------------
  {.name = "level_Background.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0xFFD1E8FF, .label = "Levels"},
  {.name = "rate_popup.png", .w = 600, .h = 520, .kind = K::Panel, .colour = 0xFFF2CCFF, .label = ""},
  {.name = "rate_title.png", .w = 420, .h = 110, .kind = K::Title, .colour = 0xF1C232FF, .label = "Rate Us"},
  // Rate and cancel stand 189 apart at 0.9: 170 wide leaves a gap.
  {.name = "rateus_button.png", .w = 170, .h = 90, .kind = K::Button, .colour = 0x6AA84FFF, .label = "RATE"},
  {.name = "Setting_close.png", .w = 170, .h = 90, .kind = K::Button, .colour = 0xCC4125FF, .label = "CLOSE"},

  // ---- Level selection -----------------------------------------------------------------------------
  // Entry pictures hang from (x, 900): 540 x 600 ends at y 300, above the next button (top 280).
  {.name = "Level-%d.png", .first = 1, .last = 4, .w = 540, .h = 600, .kind = K::LevelEntry, .colour = 0},
  {.name = "Home-Button.png", .w = 100, .h = 100, .kind = K::Button, .colour = 0x6AA84FFF, .label = "Home"},
  // 120 wide: the previous button parked at x -70 stays wholly left of the screen (needs < 140).
  {.name = "Level-Next.png", .w = 120, .h = 120, .kind = K::ArrowRight, .colour = 0xFF9900FF},
  {.name = "Level-Previous.png", .w = 120, .h = 120, .kind = K::ArrowLeft, .colour = 0xFF9900FF},

  // ---- Spa: face layers (drawn where the spa places them) --------------------------------------------
  {.name = "spa_I Pad Size.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0xB4E7E2FF, .label = "Spa"},
  {.name = "Eye White part.png", .w = 340, .h = 80, .kind = K::EyeWhites, .figure = F::Spa, .colour = 0xFFFFFFFF, .at_x = 368.03f, .at_y = 708.68f},
  {.name = "Left Eye Balla.png", .w = 46, .h = 46, .kind = K::EyeBall, .figure = F::Spa, .colour = 0x6B4226FF, .at_x = 274.18f, .at_y = 704.68f},
  {.name = "Right Eye Ball.png", .w = 46, .h = 46, .kind = K::EyeBall, .figure = F::Spa, .colour = 0x6B4226FF, .at_x = 466.86f, .at_y = 705.68f},
  // Head and shoulders; the eyes are cut out so that the eye layers beneath show through.
  {.name = "spa_character.png", .w = 620, .h = 1000, .kind = K::Face, .figure = F::Spa, .colour = 0xF6C7A8FF, .at_x = 373.02f, .at_y = 552.93f},
  // The turban covers only the top of the canvas (above y 860) so the forehead pimple stays in view.
  {.name = "Towel.png", .w = 540, .h = 300, .kind = K::HeadTowel, .figure = F::Spa, .colour = 0xFFFFFFFF, .at_x = 368.03f, .at_y = 842.46f},
  {.name = "Lips.png", .w = 110, .h = 50, .kind = K::Lips, .figure = F::Spa, .colour = 0xD35D6EFF, .at_x = 374.02f, .at_y = 553.93f},
  // Two strips cover y 0 to 275 under the tool icons.
  {.name = "Penal.png", .w = 768, .h = 150, .kind = K::Panel, .colour = 0xF7B6D2FF, .label = ""},
  {.name = "Face-Dirty-Mask.png", .w = 380, .h = 400, .kind = K::DirtyMask, .figure = F::Spa, .colour = 0x7A5C3EFF, .at_x = 372.02f, .at_y = 667.74f},
  // Stray eyebrow hairs, each a small stroke at its own spot above the brows.
  {.name = "Hair-1_Left-Eye-Brow'.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  {.name = "Hair-2_Left-Eye-Brow.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  {.name = "hair-3_Left-Eye-Brow.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  {.name = "Hair-1_Right-Wyw-Brow.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  {.name = "Hair-2_Right-Eye-Brow.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  {.name = "Hair-3_Right-Eye-Brow.png", .w = 34, .h = 20, .kind = K::BrowHair, .colour = 0x3B2314FF},
  // A pimple (36) covers its mark (30) completely; the nearest two blemish spots are 140 apart, so a
  // marker box (64 x 0.8-0.9 = 51-58) never meets two pimples at once.
  {.name = "Pimple-Dots'.png", .w = 30, .h = 30, .kind = K::PimpleMark, .colour = 0xA0522DFF},
  {.name = "Pimple.png", .w = 36, .h = 36, .kind = K::Pimple, .colour = 0xE0464EFF},
  // Dark circles under the eyes (eyes at y 705, circles centred at 690).
  {.name = "Left Eye Dark part.png", .w = 100, .h = 44, .kind = K::DarkCircle, .colour = 0x6A4C7AFF},
  {.name = "Right Eye Dark Part.png", .w = 100, .h = 44, .kind = K::DarkCircle, .colour = 0x6A4C7AFF},
  // Page buttons of the tool panel (also the makeup tool bar's). 58 wide: the back button parked at
  // x -50 (spa start) or -30 (spa page 0, makeup page 1) lies wholly left of the screen and cannot be
  // hit there, so the player cannot page back past the first page; at x 30 it is fully on screen.
  // 72 tall: at (735, 310) in the makeup bar it stays clear of the eye shadow button below (top 260)
  // and of the side panel's next button above (from 348).
  {.name = "down_panal_next_button.png", .w = 58, .h = 72, .kind = K::ArrowRight, .colour = 0xFF6FA8FF},
  {.name = "down_panal_back_button.png", .w = 58, .h = 72, .kind = K::ArrowLeft, .colour = 0xFF6FA8FF},
  // Masks cover the face from chin to forehead, eyes left open.
  {.name = "Face Mask.png", .w = 390, .h = 410, .kind = K::FaceMask, .figure = F::Spa, .colour = 0x9BD77EFF, .at_x = 381, .at_y = 660},
  {.name = "Cream 2 Face mask.png", .w = 390, .h = 410, .kind = K::FaceMask, .figure = F::Spa, .colour = 0xF4A6C6FF, .at_x = 379, .at_y = 657},
  // Drops 36 x 48: the nearest two drop spots are 66 apart, so a towel (180 x 140) wipes several per
  // pass while the shower marker (64 x 0.6 = 38) brings them up one by one.
  {.name = "Water_Drop.png", .w = 36, .h = 48, .kind = K::WaterDrop, .colour = 0x6FC3F2FF},
  {.name = "LEft Cuce Use.png", .w = 110, .h = 96, .kind = K::CucumberSlice, .colour = 0x8BC34AFF},
  {.name = "Right Cuce Use.png", .w = 110, .h = 96, .kind = K::CucumberSlice, .colour = 0x8BC34AFF},
  // The invisible working spot of the spa tools (scaled 0.6 to 0.9).
  {.name = "1471709227_Star Red.png", .w = 64, .h = 64, .kind = K::MarkerStar, .colour = 0xE53935FF},

  // ---- Spa: tool icons (panel) and tools in hand ------------------------------------------------------
  // Icons are about 150 units, a finger's width, on pages of 768 with three icons each.
  {.name = "Face Mask Cream .png", .w = 140, .h = 150, .kind = K::Jar, .colour = 0x9BD77EFF, .label = "Mask cream"},
  // Icon and tool in hand; the head, where the drag puts the marker (-65, +15), lies wholly inside.
  {.name = "Shower.png", .w = 200, .h = 170, .kind = K::Shower, .colour = 0x8FB8DEFF},
  {.name = "Towle penal.png", .w = 160, .h = 130, .kind = K::TowelFolded, .colour = 0xFFFFFFFF, .label = "Towel"},
  {.name = "Cream 2.png", .w = 150, .h = 160, .kind = K::Jar, .colour = 0xF4A6C6FF, .label = "Cream 2"},
  // The two slices at x 1646 and 1721 sit side by side on the plate at 1686.
  {.name = "Cuce 1 Plate.png", .w = 80, .h = 70, .kind = K::CucumberIcon, .colour = 0x8BC34AFF},
  {.name = "Cuce 2 Plate.png", .w = 80, .h = 70, .kind = K::CucumberIcon, .colour = 0x8BC34AFF},
  {.name = "Plate.png", .w = 240, .h = 110, .kind = K::Plate, .colour = 0xF3F3F3FF},
  {.name = "Pimple Remover Penal.png", .w = 150, .h = 150, .kind = K::Remover, .colour = 0x76A5AFFF, .label = "Pimple"},
  // Used in the panel and in hand; its tip is where the marker sits, 70 left of the centre.
  {.name = "Pimple Dot remover.png", .w = 170, .h = 70, .kind = K::Remover, .colour = 0xB4A7D6FF, .at_x = -70, .at_y = 5},
  {.name = "Twizzer.png", .w = 150, .h = 150, .kind = K::Tweezers, .colour = 0xB7B7B7FF, .label = "Tweezers"},
  // Icon and tool in hand; the sponge tip is up and left, where the marker sits (-45, +80).
  {.name = "Eye Dark Part Remover.png", .w = 120, .h = 190, .kind = K::DarkRemover, .colour = 0xD5A6BDFF, .at_x = -45, .at_y = 80},
  {.name = "Face Lotion Penal.png", .w = 130, .h = 180, .kind = K::LotionBottle, .colour = 0xFFE599FF, .label = "Lotion"},
  {.name = "Stemer.png", .w = 170, .h = 170, .kind = K::Steamer, .colour = 0xA2C4C9FF, .label = "Steam"},
  {.name = "Cream Applier.png", .w = 120, .h = 120, .kind = K::Applier, .colour = 0x9BD77EFF},
  {.name = "Cream 2 Applier.png", .w = 120, .h = 120, .kind = K::Applier, .colour = 0xF4A6C6FF},
  {.name = "Towel Use.png", .w = 180, .h = 140, .kind = K::TowelCloth, .colour = 0xFFFFFFFF},
  // Tips at the marker offsets of the drag: (-110, +15) and (-80, +10).
  {.name = "Pimple Remover_Use.png", .w = 250, .h = 70, .kind = K::Remover, .colour = 0x76A5AFFF, .at_x = -110, .at_y = 15},
  {.name = "Twizzer_use.png", .w = 200, .h = 60, .kind = K::Tweezers, .colour = 0xB7B7B7FF, .at_x = -80, .at_y = 10},
  {.name = "Applier.png", .w = 120, .h = 120, .kind = K::Applier, .colour = 0xFFE599FF},

  // ---- Makeup: face and worn layers (drawn where the makeup screen places them) -------------------------
  {.name = "makeup_I-Pad-Size.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0xF9CFE0FF, .label = "Makeup"},
  {.name = "Eye-White-Part.png", .w = 330, .h = 80, .kind = K::EyeWhites, .figure = F::Makeup, .colour = 0xFFFFFFFF, .at_x = 360.04f, .at_y = 674.73f},
  {.name = "Eye-Ball.png", .w = 330, .h = 80, .kind = K::EyeBallPair, .figure = F::Makeup, .colour = 0x6B4226FF, .at_x = 362.04f, .at_y = 674.73f},
  {.name = "Lence %d_Use.png", .first = 1, .last = 10, .w = 330, .h = 80, .kind = K::EyeBallPair, .figure = F::Makeup, .colour = 0, .at_x = 362.04f, .at_y = 674.73f},
  {.name = "makeup_Character.png", .w = 640, .h = 1040, .kind = K::Face, .figure = F::Makeup, .colour = 0xF6C7A8FF, .at_x = 365, .at_y = 523},
  {.name = "Eye Shadow %d_Use.png", .first = 1, .last = 10, .w = 350, .h = 80, .kind = K::EyeShadow, .figure = F::Makeup, .colour = 0, .at_x = 362.04f, .at_y = 692.70f},
  {.name = "Eye Lash %d_Use.png", .first = 1, .last = 10, .w = 360, .h = 90, .kind = K::EyeLash, .figure = F::Makeup, .colour = 0, .at_x = 362, .at_y = 674},
  // Hangs from the neck (base at y 340); its lower part lies behind the tool bar.
  {.name = "Neckless %d_Use.png", .first = 1, .last = 10, .w = 300, .h = 240, .kind = K::Necklace, .figure = F::Makeup, .colour = 0, .at_x = 384, .at_y = 217.48f},
  {.name = "Earing %d_Use.png", .first = 1, .last = 10, .w = 440, .h = 170, .kind = K::Earrings, .figure = F::Makeup, .colour = 0, .at_x = 371.02f, .at_y = 516.99f},
  // Hair frames the face: cut out over the face, covering the forehead.
  {.name = "makeupHair %d_Use.png", .first = 1, .last = 10, .w = 640, .h = 920, .kind = K::Hair, .figure = F::Makeup, .colour = 0, .at_x = 376.01f, .at_y = 504.01f},
  {.name = "Lips %d_Use.png", .first = 1, .last = 10, .w = 130, .h = 60, .kind = K::Lips, .figure = F::Makeup, .colour = 0, .at_x = 367.03f, .at_y = 524.98f},
  {.name = "Blusher %d_Use.png", .first = 1, .last = 10, .w = 360, .h = 80, .kind = K::Blush, .figure = F::Makeup, .colour = 0, .at_x = 368.02f, .at_y = 556.93f},

  // ---- Makeup: tool bar and side panel --------------------------------------------------------------
  {.name = "Bottom-Penall.png", .w = 768, .h = 140, .kind = K::Panel, .colour = 0xF7B6D2FF, .label = ""},
  // Category buttons 130 x 120 on the bar; the eye shadow and blusher buttons at (650, 200) end at
  // y 260, below the next page button (from 274).
  {.name = "Lence-Tool-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::EyeBallPair, .colour = 0x6FA8DCFF, .label = "Lens"},
  {.name = "Eye-Lash-Tool-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::EyeLash, .colour = 0x8E7CC3FF, .label = "Lashes"},
  {.name = "Eye-Shadow-Tool.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::EyeShadow, .colour = 0xC27BA0FF, .label = "Shadow"},
  {.name = "Comb-Tool-penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::Hair, .colour = 0xE69138FF, .label = "Hair"},
  {.name = "Lipstick-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::Lips, .colour = 0xCC0000FF, .label = "Lips"},
  {.name = "Blusher-Tool-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::Blush, .colour = 0xEA9999FF, .label = "Blush"},
  {.name = "Earing-Tool-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::Earrings, .colour = 0xF1C232FF, .label = "Earrings"},
  {.name = "Neckless-Tool-Penal.png", .w = 130, .h = 120, .kind = K::CategoryButton, .item = K::Necklace, .colour = 0x76A5AFFF, .label = "Necklace"},
  // Side panel, 150 x 800: at (700, 680) scaled 0.8 in y (makeup) it spans y 360 to 1000 around the five
  // slots (465 to 925); at (700, 500) scaled 0.9 (dress-up) y 140 to 860 around slots 250 to 755.
  {.name = "Side-Penal.png", .w = 150, .h = 800, .kind = K::Panel, .colour = 0xFFF2F8FF, .label = ""},
  // Side panel page buttons, 110 x 44: the makeup next button at (725, 370) ends at 348, above the tool
  // bar's next button (up to 346); in the dress-up panel they stay clear of the first and last slots.
  {.name = "dress_up_next_button.png", .w = 110, .h = 44, .kind = K::ArrowDown, .colour = 0xFF6FA8FF},
  {.name = "dress_up_back_button.png", .w = 110, .h = 44, .kind = K::ArrowUp, .colour = 0xFF6FA8FF},
  // Thumbnails: slots 115 apart (105 in a few places) at x 715; shown size = native x thumb scale, kept
  // under the pitch so neighbours do not overlap. Hair, earring and necklace thumbnails also serve the
  // dress-up panel at 0.6 (slots 90 to 135 apart there; hair 144 x 0.6 = 86 fits its 90-unit pitch).
  {.name = "Lence %d_Penal.png", .first = 1, .last = 10, .w = 100, .h = 100, .kind = K::Thumbnail, .item = K::EyeBallPair, .colour = 0},  // x 1.0
  {.name = "Eye Lash %d_Penal.png", .first = 1, .last = 10, .w = 125, .h = 125, .kind = K::Thumbnail, .item = K::EyeLash, .colour = 0},  // x 0.8
  {.name = "Eye Shadow %d_Penal.png", .first = 1, .last = 10, .w = 150, .h = 150, .kind = K::Thumbnail, .item = K::EyeShadow, .colour = 0},  // x 0.7
  {.name = "Hair %d_Penal.png", .first = 1, .last = 10, .w = 144, .h = 144, .kind = K::Thumbnail, .item = K::Hair, .colour = 0},  // x 0.6
  {.name = "Lip %d_Penal.png", .first = 1, .last = 10, .w = 100, .h = 100, .kind = K::Thumbnail, .item = K::Lips, .colour = 0},  // x 1.0
  {.name = "Blusher %d_Penal.png", .first = 1, .last = 10, .w = 100, .h = 100, .kind = K::Thumbnail, .item = K::Blush, .colour = 0},  // x 1.0
  {.name = "Earing %d_Penal.png", .first = 1, .last = 10, .w = 110, .h = 110, .kind = K::Thumbnail, .item = K::Earrings, .colour = 0},  // x 1.0 / 0.6
  {.name = "neckless_panel_%d.png", .first = 1, .last = 10, .w = 160, .h = 160, .kind = K::Thumbnail, .item = K::Necklace, .colour = 0},  // x 0.5 / 0.6

  // ---- Dress-up and photo view: the standing character and what she wears ------------------------------
  {.name = "Dress_I Pad Size.png", .w = 768, .h = 1024, .kind = K::Background, .colour = 0xD9C3F2FF, .label = "Dress up"},
  {.name = "dress_Character.png", .w = 380, .h = 1000, .kind = K::Face, .figure = F::Dress, .colour = 0xF6C7A8FF, .at_x = 384, .at_y = 520},
  {.name = "Eye-Shadow-8_Use.png", .w = 100, .h = 26, .kind = K::EyeShadow, .figure = F::Dress, .colour = 0xA64D79FF, .at_x = 395.979919f, .at_y = 924.322815f},
  {.name = "dress_Eye-White-Part.png", .w = 84, .h = 24, .kind = K::EyeWhites, .figure = F::Dress, .colour = 0xFFFFFFFF, .at_x = 395.979919f, .at_y = 919.330933f},
  {.name = "Eye-Lash-1_Use.png", .w = 100, .h = 30, .kind = K::EyeLash, .figure = F::Dress, .colour = 0x1A1A1AFF, .at_x = 396.978241f, .at_y = 919.330933f},
  {.name = "Blusher-1_Use.png", .w = 110, .h = 26, .kind = K::Blush, .figure = F::Dress, .colour = 0xF28CA0FF, .at_x = 397.976654f, .at_y = 890.378479f},
  {.name = "Left-Eye-Ball.png", .w = 14, .h = 14, .kind = K::EyeBall, .figure = F::Dress, .colour = 0x3D85C6FF, .at_x = 373.017639f, .at_y = 918.332642f},
  {.name = "Right-Eye-Ball.png", .w = 14, .h = 14, .kind = K::EyeBall, .figure = F::Dress, .colour = 0x3D85C6FF, .at_x = 418.94223f, .at_y = 918.332642f},
  {.name = "Lips-1_Use.png", .w = 36, .h = 18, .kind = K::Lips, .figure = F::Dress, .colour = 0xD35D6EFF, .at_x = 396.978241f, .at_y = 879.396606f},
  {.name = "Hair-%d_Use.png", .first = 1, .last = 10, .w = 220, .h = 290, .kind = K::Hair, .figure = F::Dress, .colour = 0, .at_x = 399.973328f, .at_y = 875.403137f},
  // Knee-length dress from the shoulders (y 770) to y 240; the canvas runs on to 126, transparent.
  {.name = "Dress %d_Use.png", .first = 1, .last = 10, .w = 320, .h = 640, .kind = K::Dress, .figure = F::Dress, .colour = 0, .at_x = 398.974976f, .at_y = 446.109894f},
  {.name = "Earing-%d_Use.png", .first = 1, .last = 10, .w = 150, .h = 80, .kind = K::Earrings, .figure = F::Dress, .colour = 0, .at_x = 396.978241f, .at_y = 876.401489f},
  {.name = "Neckless-%d_Use.png", .first = 1, .last = 10, .w = 120, .h = 70, .kind = K::Necklace, .figure = F::Dress, .colour = 0, .at_x = 399.974976f, .at_y = 793.539185f},
  // The bracelet layer is placed at (395, 977), above the head; its tall canvas reaches down to the
  // wrists (y 500), where the bangles are drawn, and is transparent elsewhere.
  {.name = "Braclate %d_Use.png", .first = 1, .last = 10, .w = 300, .h = 1020, .kind = K::Bracelets, .figure = F::Dress, .colour = 0, .at_x = 395, .at_y = 977},
  // Placed right of the body centre at x 461; the shoes are drawn under the feet (x 370 and 424).
  {.name = "Shoe %d_use.png", .first = 1, .last = 10, .w = 340, .h = 100, .kind = K::Shoes, .figure = F::Dress, .colour = 0, .at_x = 460.873352f, .at_y = 146.600174f},
  // Category buttons along the left edge, 130 apart: 110 x 110.
  {.name = "Hair Button.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Hair, .colour = 0xE69138FF, .label = "Hair"},
  {.name = "Dress button.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Dress, .colour = 0xC27BA0FF, .label = "Dress"},
  {.name = "Earing Button.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Earrings, .colour = 0xF1C232FF, .label = "Earrings"},
  {.name = "Neckless button.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Necklace, .colour = 0x76A5AFFF, .label = "Necklace"},
  {.name = "Braclate Button.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Bracelets, .colour = 0x8E7CC3FF, .label = "Bracelet"},
  {.name = "Shoe_Buttoon.png", .w = 110, .h = 110, .kind = K::CategoryButton, .item = K::Shoes, .colour = 0xCC4125FF, .label = "Shoes"},
  // Dress-up thumbnails, all shown at 0.6.
  {.name = "Dress %d_Penal.png", .first = 1, .last = 10, .w = 170, .h = 180, .kind = K::Thumbnail, .item = K::Dress, .colour = 0},
  {.name = "Braclate %d_Penal.png", .first = 1, .last = 10, .w = 170, .h = 170, .kind = K::Thumbnail, .item = K::Bracelets, .colour = 0},
  {.name = "Shoe_panel_%d.png", .first = 1, .last = 10, .w = 160, .h = 160, .kind = K::Thumbnail, .item = K::Shoes, .colour = 0},

  // ---- Photo view and its popup ----------------------------------------------------------------------
  {.name = "Background-%d.png", .first = 1, .last = 5, .w = 768, .h = 1024, .kind = K::Background, .colour = 0, .label = "Photo"},
  {.name = "Camera-Button.png", .w = 120, .h = 120, .kind = K::Button, .colour = 0x3D85C6FF, .label = "Photo"},
  {.name = "Bg-Change-Button.png", .w = 120, .h = 120, .kind = K::Button, .colour = 0x6AA84FFF, .label = "Scene"},
  // Shown at 0.55 around the snapshot (0.5 x 768 by 0.68 x 1024): the screen opening is 700 x 1270,
  // 18 pixels below the centre (snapshot at y 540, frame at 550).
  {.name = "IPhone_6S_Rose_Gold.png", .w = 800, .h = 1440, .kind = K::PhoneFrame, .colour = 0xE8B4A6FF},
  // Scaled by 10 to cover the window.
  {.name = "black_bg.png", .w = 80, .h = 104, .kind = K::Shade, .colour = 0x000000FF},
  {.name = "FaceBook_sharing.png", .w = 120, .h = 120, .kind = K::Button, .colour = 0x3B5998FF, .label = "f"},
  {.name = "Twitter_sharing.png", .w = 120, .h = 120, .kind = K::Button, .colour = 0x1DA1F2FF, .label = "t"},

  // ---- Textures named by the particle files (white, tinted by the effects) -----------------------------
  {.name = "particle_star.png", .w = 64, .h = 64, .kind = K::ParticleTexture, .colour = 0xFFFFFFFF, .label = "star"},
  {.name = "particle_soft.png", .w = 64, .h = 64, .kind = K::ParticleTexture, .colour = 0xFFFFFFFF, .label = "soft"},

  // ---- Sounds ---------------------------------------------------------------------------------------
  {.name = "Moonfest.mp3", .kind = K::Music, .label = "background tune", .param = 8},
  {.name = "click.mp3", .kind = K::Tone, .label = "click", .param = 1400},
  {.name = "tap_sound.mp3", .kind = K::Tone, .label = "tap", .param = 900},
  {.name = "play_btn.mp3", .kind = K::Tone, .label = "rise", .param = 520},
  {.name = "level_viewtap.mp3", .kind = K::Tone, .label = "rise", .param = 700},
  {.name = "texture_change.mp3", .kind = K::Tone, .label = "sparkle", .param = 1046},
  {.name = "Particle_sound.mp3", .kind = K::Tone, .label = "chime", .param = 784},
  {.name = "Cream_playing.mp3", .kind = K::Loop, .label = "squish", .param = 1.5f},
  {.name = "shower.mp3", .kind = K::Loop, .label = "spray", .param = 2},
  {.name = "towel_playing.mp3", .kind = K::Loop, .label = "rub", .param = 1.5f},
  {.name = "steam_playing.mp3", .kind = K::Loop, .label = "hiss", .param = 2},
  {.name = "pretty.mp3", .kind = K::Voice, .label = "pretty!", .param = 660},
  {.name = "ohwow.mp3", .kind = K::Voice, .label = "oh wow!", .param = 590},
  {.name = "Perfect.mp3", .kind = K::Voice, .label = "perfect!", .param = 740},
  {.name = "cool.mp3", .kind = K::Voice, .label = "cool!", .param = 520},
  {.name = "nice1.mp3", .kind = K::Voice, .label = "nice!", .param = 880},
  {.name = "camera_Click.wav", .kind = K::Shutter, .label = "shutter"},

  // ---- Particle files -------------------------------------------------------------------------------
  // Bursts end by themselves; the effects that follow a tool or stand parked off-screen run forever.
  {.name = "ExplodingRing.plist", .kind = K::Particle, .label = "ring"},           // level tap, spa entry
  {.name = "dress.plist", .kind = K::Particle, .label = "confetti"},               // level tap, celebration
  {.name = "Complete_Star_Blue_Particle.plist", .kind = K::Particle, .label = "blue_stars"},  // level tap, photo backgrounds
  {.name = "like.plist", .kind = K::Particle, .label = "hearts"},                  // celebration
  {.name = "ToolCompleteParticle.plist", .kind = K::Particle, .label = "sparkles"}, // celebration
  {.name = "attrection_star.plist", .kind = K::Particle, .label = "star_burst"},   // spa step done
  {.name = "eyebrow.plist", .kind = K::Particle, .label = "pluck"},                // tweezers
  {.name = "shower_particle.plist", .kind = K::Particle, .label = "spray"},        // follows the shower
  {.name = "steam.plist", .kind = K::Particle, .label = "steam"},                  // follows the steamer
  {.name = "multicolor_shine_star copy.plist", .kind = K::Particle, .label = "shine"},  // follows the lotion

  // ---- Font -----------------------------------------------------------------------------------------
  {.name = "fonts/Marker Felt.ttf", .kind = K::Font},
};
// clang-format on

}  // namespace

std::span<const Asset> asset_table() { return kTable; }

std::vector<PackFile> pack_files() {
  std::vector<PackFile> out;
  for (const Asset& a : kTable) {
    if (a.first == 0 && a.last == 0) {
      out.push_back(PackFile{a.name, &a, 0});
      continue;
    }
    for (int n = a.first; n <= a.last; ++n) {
      char buf[256];
      std::snprintf(buf, sizeof buf, a.name, n);
      out.push_back(PackFile{buf, &a, n});
    }
  }
  return out;
}

const Asset* find_asset(const std::string& name) {
  for (const Asset& a : kTable)
    if (name == a.name) return &a;
  return nullptr;
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Background: return "background";
    case Kind::Title: return "title";
    case Kind::Button: return "button";
    case Kind::ArrowLeft: return "arrow_left";
    case Kind::ArrowRight: return "arrow_right";
    case Kind::ArrowUp: return "arrow_up";
    case Kind::ArrowDown: return "arrow_down";
    case Kind::Panel: return "panel";
    case Kind::Shade: return "shade";
    case Kind::LoadingIcon: return "loading_icon";
    case Kind::MenuCharacter: return "menu_character";
    case Kind::LevelEntry: return "level_entry";
    case Kind::PhoneFrame: return "phone_frame";
    case Kind::ParticleTexture: return "particle_texture";
    case Kind::MarkerStar: return "marker_star";
    case Kind::CategoryButton: return "category_button";
    case Kind::Thumbnail: return "thumbnail";
    case Kind::Face: return "face";
    case Kind::EyeWhites: return "eye_whites";
    case Kind::EyeBall: return "eye_ball";
    case Kind::EyeBallPair: return "eye_ball_pair";
    case Kind::Lips: return "lips";
    case Kind::Blush: return "blush";
    case Kind::EyeShadow: return "eye_shadow";
    case Kind::EyeLash: return "eye_lash";
    case Kind::Earrings: return "earrings";
    case Kind::Necklace: return "necklace";
    case Kind::Hair: return "hair";
    case Kind::Dress: return "dress";
    case Kind::Shoes: return "shoes";
    case Kind::Bracelets: return "bracelets";
    case Kind::HeadTowel: return "head_towel";
    case Kind::FaceMask: return "face_mask";
    case Kind::DirtyMask: return "dirty_mask";
    case Kind::Pimple: return "pimple";
    case Kind::PimpleMark: return "pimple_mark";
    case Kind::DarkCircle: return "dark_circle";
    case Kind::BrowHair: return "brow_hair";
    case Kind::WaterDrop: return "water_drop";
    case Kind::CucumberSlice: return "cucumber_slice";
    case Kind::Plate: return "plate";
    case Kind::CucumberIcon: return "cucumber_icon";
    case Kind::Jar: return "jar";
    case Kind::Shower: return "shower";
    case Kind::TowelFolded: return "towel_folded";
    case Kind::TowelCloth: return "towel_cloth";
    case Kind::Applier: return "applier";
    case Kind::Remover: return "remover";
    case Kind::Tweezers: return "tweezers";
    case Kind::DarkRemover: return "dark_remover";
    case Kind::LotionBottle: return "lotion_bottle";
    case Kind::Steamer: return "steamer";
    case Kind::Music: return "music";
    case Kind::Tone: return "tone";
    case Kind::Voice: return "voice";
    case Kind::Loop: return "loop";
    case Kind::Shutter: return "shutter";
    case Kind::Particle: return "particle";
    case Kind::Font: return "font";
    case Kind::None: return "none";
  }
  return "none";
}

std::uint32_t item_colour(int n) {
  static const std::uint32_t kColours[10] = {0xE53935FF, 0xFB8C00FF, 0xFDD835FF, 0x43A047FF, 0x00ACC1FF,
                                             0x1E88E5FF, 0x5E35B1FF, 0xD81B60FF, 0x8D6E63FF, 0x26A69AFF};
  return kColours[((n - 1) % 10 + 10) % 10];
}

}  // namespace assetgen
