#pragma once
// Links financial planning into the program: its working windows by their
// navigation keys.
void RegisterPlanning();
