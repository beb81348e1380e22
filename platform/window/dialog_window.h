// The top-level widget of a running dialog: turns Enter, Escape, the close box
// and F1 into the dialog's commands and messages.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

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

    // The toolkit passes the focus of a control that is disabled or hidden on to
    // the next one, so a run that disables a row of controls would walk it through
    // all of them. Here the focus stays with the window instead: a control that
    // is disabled gets it back when enabled again, unless the user has put it
    // elsewhere meanwhile; one that is hidden leaves the window without a focused
    // control, for the program to place it.
    void HoldFocusOf(QWidget* control);
    void ReturnHeldFocus(QWidget* control);
    void DropFocusOf(QWidget* control);

public slots:
    void reject() override;

public:
    // The controls' places in pixels as the template lays them out, and the
    // stretch band's top and bottom in pixels (equal: the dialog keeps its size).
    struct PlacedControl {
        QWidget* widget;
        QRect rect;
    };
    void SetStretchBand(std::vector<PlacedControl> controls, int designHeight, int top, int bottom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Offers Enter or Escape to the dialog's PreTranslateMessage; true when it kept it.
    bool TakenBeforeDispatch(WPARAM virtualKey);
    void LayOutStretchBand();

    CDialog* m_dialog;
    QPointer<QWidget> m_heldFocus;  // disabled while it had the focus
    std::vector<PlacedControl> m_placed;
    int m_designHeight = 0;
    int m_bandTop = 0;
    int m_bandBottom = 0;
    bool m_fittedToScreen = false;
};

// Creates the template's controls in `window`, whose font must already be set,
// and sizes the window.
void BuildDialogControls(DialogWindow* window, const DialogResource& resource);
