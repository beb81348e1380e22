// The top-level widget of a running dialog: turns Enter, Escape, the close box
// and F1 into the dialog's commands and messages.
#pragma once

#include <QDialog>

#include "platform/window/window_types.h"

class CDialog;
struct DialogResource;

class DialogWindow : public QDialog {
    Q_OBJECT
public:
    DialogWindow(CDialog* dialog, QWidget* owner, std::uint32_t dialogStyle);

    CDialog* Dialog() const { return m_dialog; }
    void DispatchCommand(int id);
    LRESULT DispatchNotify(int id, int code);
    void FocusNext() { focusNextChild(); }
    void FocusFirstTabStop();

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CDialog* m_dialog;
};

// Creates the template's controls in `window`, whose font must already be set,
// and sizes the window.
void BuildDialogControls(DialogWindow* window, const DialogResource& resource);
