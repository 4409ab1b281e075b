#pragma once
// Whether the engine may start threads of its own (picture decoding ahead, the PNG encoder's bands
// and its writer). The browser build has none: threads there need shared memory, which a page only
// gets under cross-origin isolation that every host of the page would have to send. Without them the
// same work runs on the main thread, between frames or at the moment it is asked for.
namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace engine
