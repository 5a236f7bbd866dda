#pragma once
// CstHelpFrm "고객 코드 조회": the customer member of the lookup family. Lists CstCode by a text
// sought without blanks in seven columns, or by a phone number part on the first search, and on
// a pick of a real customer leaves its key, number and card barcode in HelpParams.
#include "lookup/lookup_family.h"

#include <array>

class QCheckBox;
class QRadioButton;

class CstHelpFrm : public LookupHelpForm {
    Q_OBJECT
public:
    explicit CstHelpFrm(QWidget* parent = nullptr);

    QLineEdit* CstStartTxt = nullptr;
    QPushButton* CstSeekCmd = nullptr;
    QPushButton* DspNameCmd = nullptr;
    QPushButton* DspAllsCmd = nullptr;
    QPushButton* CstEnterCmd = nullptr;
    QPushButton* CstInputCmd = nullptr;
    QPushButton* CstCancelCmd = nullptr;
    std::array<QRadioButton*, 5> CstHelpOpt{};   // 1 번호, 2 이름, 3 바코드, 4 상호
    QCheckBox* CdeDeltChk = nullptr;
    QCheckBox* StartChk = nullptr;

    void RunCustomerSearch();
    void FindCustomerListText();
    void DspNameCmd_Click();
    void DspAllsCmd_Click();
    void DirectGoCustomer();

protected:
    bool PickRow() override;
    void ActivatedWithoutGuard() override;
    void UnloadStep() override;
    bool GridKeyDown(int code) override;

private:
    void OrderOption(int option);
    void FillCustomerGrid(class Recordset& rs, int row);

    int16_t order_ = 0;
    int16_t normalOnly_ = 0;
    int16_t phoneKind_ = 0;
    QString phoneText_;
    QString searchText_;
    int16_t goDirectAtStart_ = 0;
};
