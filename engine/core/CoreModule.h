// Registration of the engine core's reflected types (called once at start-up).
#pragma once

namespace engine {
void RegisterCoreTypes();
}
