/* stb's image reader, compiled once for the WebAssembly build (Debian ships it only as a desktop library). */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
