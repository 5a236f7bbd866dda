#include "sale/frm_main.h"

#include "core/session.h"
#include "core/settings.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

int16_t SalesScreenActivated = 0;

namespace {
QPointer<frmMain> g_mainScreen;
}

frmMain::frmMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("POS 판매 for Windows (IC) [V.") + ProgramVerInfo() + QStringLiteral("]"));
    auto* layout = new QVBoxLayout(this);
    lblSaName = new QLabel(this);
    lblSaName->setObjectName(QStringLiteral("lblSaName"));
    layout->addWidget(lblSaName);
    resize(1024, 768);
}

void frmMain::Form_Load()
{
    lblSaName->setText(LoginUser.PcdName);
}

frmMain* MainScreen()
{
    if (!g_mainScreen) {
        g_mainScreen = new frmMain;
        g_mainScreen->setAttribute(Qt::WA_DeleteOnClose);
        g_mainScreen->Form_Load();
    }
    return g_mainScreen;
}

void ShowMainScreen()
{
    MainScreen()->show();
}

void UnloadMainScreen()
{
    delete g_mainScreen.data();
}
