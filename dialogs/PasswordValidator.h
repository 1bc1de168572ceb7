#pragma once
#include <QRect>
#include <QValidator>

class EditBox;
class QWidget;

// The panel-lock code box: printable ASCII only, letters turned upper case as they are typed.
// The box's maximum length limits the code to 4 characters.
class PasswordValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The code box of the lock dialogs: named "edName", masked, at most 4 characters, validated.
EditBox* CreatePasswordBox(QWidget* parent, const QRect& geometry);
