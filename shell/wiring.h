#pragma once

class MainPF;

// Binds every subsystem's handlers to the main window.
void wireHandlers(MainPF& window);
