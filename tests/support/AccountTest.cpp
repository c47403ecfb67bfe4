/*
 * Queues the answer to a login window before it opens: when it is shown, the handler fills in both
 * fields, confirms and hands back the dialog's result.
 */
#include "tests/support/AccountTest.h"

#include "shell/LibAccountLoginForm.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void AccodaLogin(const QString& Nome, const QString& Password) {
    RisponditoreTest().AccodaFinestra([=](QDialog& d) {
        auto& f = dynamic_cast<TAccountLoginForm&>(d);
        f.EditNomeAccount->setCurrentText(Nome);
        f.EditPassword->setText(Password);
        f.ButtonOk->click();
        return f.result();
    });
}
