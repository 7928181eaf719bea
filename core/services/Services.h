#pragma once
// The services the core calls in the subsystems (one header each beside this
// one): each subsystem's registration installs the ones it serves; until
// then a stand-in serves, which changes nothing, keeps to plain stored values
// or says in the window that the function is not there yet.

namespace Services {
// Puts every service back to its stand-in (the core's own where the core
// serves it).
void ResetServices();
}
