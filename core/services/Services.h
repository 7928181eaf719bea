#pragma once
// The services the core calls in the subsystems (one header each beside this
// one): each subsystem's registration installs the ones it serves, and the
// program runs every registration before its first window. Where the core
// runs a service's steps itself (the start-up, a window's creation), a
// stand-in serves until then, which changes nothing or keeps to plain stored
// values; a window of a subsystem that nothing installed is a fault of the
// program (NotInstalled below), never a message to the user.
namespace Services {
// Puts every service back to its stand-in (the core's own where the core
// serves it; none where the service opens windows only).
void ResetServices();
// Throws std::logic_error: the service named was asked for a window, but no
// registration installed it.
[[noreturn]] void NotInstalled(const char* iService);
}
