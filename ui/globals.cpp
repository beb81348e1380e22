/*
 * Holds the process-wide values, which start empty or null until start-up assigns them.
 */
#include "ui/globals.h"

CString g_strProgramDir;
CFont g_fontCaption;
CString g_strDialogFace;
CWnd* g_pMainWnd = nullptr;
