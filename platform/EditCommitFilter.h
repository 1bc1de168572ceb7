#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Tells when a typed value is to be taken from an edit box: on Return or Enter, and when the
// box loses the focus inside its window, also when the text did not change. Focus lost to
// another window or to a popup (context menu, combo list) is not a commit, because the user
// has not left the box. editingFinished is not used: it skips unchanged text and fires twice
// when Enter opens a dialog.
//
// The key itself is not consumed, so the window still sees Return. No commit starts while
// one is running (a commit handler that moves the focus does not commit twice). Leaving the
// box after Return is no second commit while it still shows what that commit left in it:
// the user took the value once, with Return, and moving on must not send it again.
class EditCommitFilter : public QObject {
    Q_OBJECT
public:
    enum class Reason { Enter, FocusOut };

    // Watches `edit`; the filter is a child of the edit box and lives as long as it does.
    explicit EditCommitFilter(QWidget* edit);

    // Installs a filter on `edit` that calls `handler` on each commit.
    static EditCommitFilter* install(QWidget* edit, std::function<void(Reason)> handler);

    QWidget* edit() const { return edit_; }

signals:
    void commit(EditCommitFilter::Reason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire(Reason reason);

    QWidget* edit_;
    bool busy_ = false;
    // The box's text as the last Return or Enter commit left it; none after any other commit.
    std::optional<QString> enteredText_;
};
