#pragma once
// Pictures are large buffers that live and die in bursts (decoding, uploading, letting go once the
// renderer holds its copy). Left to its defaults, the C library's allocator raises its threshold
// for mapped blocks after the first freed picture and then keeps every freed picture in the heap,
// so the process's memory never comes down. The front-ends call this once at start.
namespace engine {
void tune_allocator_for_pictures();
}  // namespace engine
