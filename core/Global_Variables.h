#pragma once
// The globals set once at start-up, after the service modules exist.
void InitVariables();
