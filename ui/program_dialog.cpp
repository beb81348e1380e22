#include "ui/program_dialog.h"

#include "ui/globals.h"

INT_PTR CProgramDialog::DoModal()
{
    CDialogTemplate dialogTemplate;
    if (!dialogTemplate.Load(TemplateId())) return -1;
    // Also with an empty face: the templates then carry the platform's face at 10 points.
    dialogTemplate.SetFont(g_strDialogFace, 10);
    InitModalIndirect(dialogTemplate);
    return CDialog::DoModal();
}
