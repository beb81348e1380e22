/*
 * Defines the shared folder path, caption font and dialog face name.
 */
#include "app/globals.h"

CString g_strProgramDir;
CFont g_fontCaption;
CString g_strDialogFace;
