// Registers the reflected types of routes and of walking them: path providers, followers,
// movement and navigation controllers, motion handles and lookers.
#pragma once

namespace game {
void RegisterMovementTypes();
}
