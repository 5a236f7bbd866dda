#pragma once
// TrsHelpFrm "거래처 코드 조회": the partner member of the lookup family. Lists TrsCode with the
// person in charge by direction, state and person, and on a pick leaves the partner's key, whole
// number and price class in HelpParams.
#include "core/currency.h"
#include "lookup/lookup_family.h"

#include <QHash>
#include <array>

class QCheckBox;
class QRadioButton;

class TrsHelpFrm : public LookupHelpForm {
    Q_OBJECT
public:
    explicit TrsHelpFrm(QWidget* parent = nullptr);

    QLineEdit* TrsStartTxt = nullptr;
    QPushButton* TrsSeekCmd = nullptr;
    QPushButton* DspNameCmd = nullptr;
    QPushButton* DspAllsCmd = nullptr;
    QPushButton* TrsEnterCmd = nullptr;
    QPushButton* TrsInputCmd = nullptr;
    QPushButton* TrsCancelCmd = nullptr;
    QPushButton* CdeInsertCmd = nullptr;
    QPushButton* PrevSeekCmd = nullptr;
    QPushButton* NextSeekCmd = nullptr;
    std::array<QRadioButton*, 7> TrsHelpOpt{};   // 1..3 order, 4..6 direction
    QCheckBox* TrsIOChk = nullptr;
    QCheckBox* CdeDeltChk = nullptr;

    void RunPartnerSearch();
    void FindPartnerText();
    void DspNameCmd_Click();
    void DspAllsCmd_Click();
    void DirectGoPartner();
    void SeekPerson(bool next);

protected:
    bool PickRow() override;
    void ActivatedWithoutGuard() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKeyDown(int code) override;

private:
    void OrderOption(int order);
    void DirectionOption(int direction);
    void CdeInsertCmd_Click();

    int16_t order_ = 0;
    int16_t direction_ = 0;
    Currency psnKey_;
    int16_t side12_ = 0;
    int16_t normalOnly_ = 0;
    int16_t loaded_ = 0;
    int16_t goDirectAtStart_ = 0;
    QString searchText_;
    // Whole partner numbers by key: the list shows only the last six digits.
    QHash<QString, Currency> numbers_;
};
