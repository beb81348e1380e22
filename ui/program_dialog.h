// Every dialog of the program is shown in the program's own face at 10 points,
// whatever its template names; this base class is the one place that does it.
#pragma once

#include "platform/window/dialog.h"

class CProgramDialog : public CDialog {
public:
    using CDialog::CDialog;

    // -1 (nothing shown) when the template cannot be loaded.
    INT_PTR DoModal() override;
};
