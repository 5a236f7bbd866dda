#include "settings/frm_config.h"

#include "core/settings.h"
#include "db/connection.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmConfig::frmConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("설정작업"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    lblNotice = new QLabel(QStringLiteral("설정작업 화면은 아직 준비되지 않았습니다."), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    cmdClose = new QPushButton(QStringLiteral("닫기"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    top->addWidget(lblNotice);
    top->addWidget(cmdClose);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

frmConfig::~frmConfig()
{
    Form_Unload();
}

void frmConfig::Form_Load()
{
    LoadSettings();
    DBConnect(MainConn, 0);   // the result is not used
}

void frmConfig::Form_Unload()
{
    // The window releases MainConn when it goes; its caller finds it closed.
    MainConn.close();
}
