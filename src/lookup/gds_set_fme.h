#pragma once
// GdsSetFme "조회조건": the goods lookup's conditions panel. Its boxes fill the window's
// condition record (every leave reads all boxes back and shows them again), a partner and up to
// three departments resolve from their numbers to keys, and the partner and department lookup
// windows open over it with the goods lookup's own request saved and put back.
#include "core/currency.h"
#include "lookup/goods_help_query.h"

#include <QGroupBox>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The partner of a number: its key (0 when none) and name.
Currency PartnerKeyOfNumber(Currency number, QString* name);
// The key (0 when none) and name of code number in an ExtCode category (101..103 departments).
Currency ExtCodeKeyOfNumber(int category, Currency number, QString* name);

class GdsSetPanel : public QGroupBox {
    Q_OBJECT
public:
    GdsSetPanel(GdsSetConditionsRec& record, QWidget* parent);
    ~GdsSetPanel() override;

    QLineEdit* GdsSetGnameTxt = nullptr;
    QLineEdit* GdsSetGname1Txt = nullptr;
    QLineEdit* GdsSetGkygTxt = nullptr;
    QLineEdit* GdsSetGbarTxt = nullptr;
    QLineEdit* GdsSetGno1Txt = nullptr;
    QLineEdit* GdsSetGno2Txt = nullptr;
    QLineEdit* GdsSetTnoTxt = nullptr;
    std::array<QLineEdit*, 9> GdsSetB1noTxt{};     // departments 1..3, three boxes each (3 + 3 + 4 digits)
    QLineEdit* GdsSetTnameTxt = nullptr;
    std::array<QLineEdit*, 3> GdsSetBnameTxt{};    // GdsSetB1nameTxt .. GdsSetB3nameTxt
    QLabel* BarSizeLbl = nullptr;
    QPushButton* GdsSetEnterCmd = nullptr;
    QPushButton* GdsSetExitCmd = nullptr;
    QPushButton* GdsSetThelpCmd = nullptr;
    std::array<QPushButton*, 3> GdsSetBhelpCmd{};  // "부문1" .. "부문3"
    QGroupBox* TrsMonFme = nullptr;
    std::array<QRadioButton*, 4> TrsMonOpt{};      // TrsMon0Opt, TrsMon3Opt, TrsMon6Opt, TrsMon12Opt
    QCheckBox* GdsSeltChk = nullptr;
    // GdsSelt1Opt .. GdsSelt3Opt ("중요상품", "선택상품", "단종상품"), each "전체", "On", "Off".
    std::array<std::array<QRadioButton*, 3>, 3> GdsSeltOpt{};

    int16_t KeyTyped = 0;
    QString LastKeyChar;

    void ClearGoodsConditions();
    void ShowGoodsConditions();
    void ReadGoodsConditions();
    void ResetGoodsConditions();
    void PartnerByNumber();
    void ExtCodeByNumber(int department);
    void GdsSetThelpCmd_Click();
    void DepartmentHelp(int department);
    // The choices the query reads besides the record.
    GoodsPanelChoices Choices() const;

signals:
    void applyRequested();   // GdsSetEnterCmd
    void exitRequested();    // GdsSetExitCmd, Esc

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isNumberBox(QObject* w) const;
    void Leave(QLineEdit* box);
    bool BoxKeyDown(QLineEdit* box, int keyCode);
    void MoveFocus(QLineEdit* box, int keyCode);
    void Report(const std::exception& e);

    GdsSetConditionsRec& rec_;
};
