// The browser build: WebGL 2 is OpenGL ES 3.0, whose functions the browser's GL library exports
// directly, so the GL loader of the desktop build is not needed.
#pragma once
#include <GLES3/gl3.h>
