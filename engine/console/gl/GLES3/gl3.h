// The ImGui OpenGL backend, built for GLES 3, includes this header: its GL calls go through
// libepoxy, which reaches whichever context is current, GLES 3.0 or desktop GL 3.3 core.
#pragma once
#include <epoxy/gl.h>
// epoxy also names desktop-only state; the GLES 3 path must not touch it (polygon mode, clip origin).
#undef GL_POLYGON_MODE
#undef GL_CLIP_ORIGIN
