// Registration of the save system's and the tracker's reflected types (called once at start-up).
#pragma once

namespace game {
void RegisterPersistenceTypes();
}
