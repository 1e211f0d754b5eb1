// Registration of the render module's reflected types and asset loaders (".png", ".obj"),
// called once at start-up.
#pragma once

namespace engine {
void RegisterRenderTypes();
}
