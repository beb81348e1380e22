// The process-wide values set once at start-up, before any worker exists, and
// only read afterwards.
#pragma once

#include "platform/text_string.h"
#include "platform/window/dc.h"

class CWnd;

// The program's folder (see program_folder.h) followed by one separator: the
// settings, the database, the font and the readme are looked up there.
extern CString g_strProgramDir;
// The program's face at 10 points for the progress bar's caption; holds no font
// when the font file could not be installed or read.
extern CFont g_fontCaption;
// Face name of the program's font; empty when it could not be installed or read.
extern CString g_strDialogFace;
// The running main window, through which the worker threads reach it; set by
// whoever opens it (the application object, tests, tools) for as long as it runs.
extern CWnd* g_pMainWnd;
