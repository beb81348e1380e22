// Worker threads: one procedure run once on a thread of its own.
#pragma once

// Starts a detached thread that calls proc(param) once. False when no thread could be started.
bool AfxBeginThread(unsigned (*proc)(void*), void* param);
