#pragma once
// ExtHelpFrm "기타 코드 조회": the extra-code member of the lookup family. Lists one category of
// ExtCode; the goods categories 101 to 105 have three-level codes and three level views. A pick
// leaves the code's key, number and its 3 + 3 + 4 parts in HelpParams.
#include "lookup/lookup_family.h"

#include <array>

class QGroupBox;
class QRadioButton;

// The category's caption ("상품:부문1" ...), "" for a category the window does not know.
QString ExtCategoryCaption(int category);

class ExtHelpFrm : public LookupHelpForm {
    Q_OBJECT
public:
    explicit ExtHelpFrm(QWidget* parent = nullptr);

    QLineEdit* ExtStartTxt = nullptr;
    QPushButton* ExtSeekCmd = nullptr;
    QPushButton* ExtOnCmd = nullptr;    // one level finer
    QPushButton* ExtOffCmd = nullptr;   // one level coarser
    QPushButton* ExtEnterCmd = nullptr;
    QPushButton* ExtInputCmd = nullptr;
    QPushButton* ExtCancelCmd = nullptr;
    std::array<QRadioButton*, 4> ExtHelpOpt{};   // 1 번호, 2 이름, 3 비고
    QGroupBox* BmnViewFme = nullptr;
    std::array<QRadioButton*, 3> BmnViewOpt{};   // 0 소, 1 중, 2 대

    void RunExtCodeSearch();
    void FindExtCodeText();
    void DirectGoExtCode();
    void ExtOnCmd_Click();
    void ExtOffCmd_Click();

protected:
    bool PickRow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKeyDown(int code) override;

private:
    void OrderOption(int order);
    void LevelView(int view);
    void SeekExtCodeNumber();

    int16_t category_ = 0;
    int16_t order_ = 0;
    bool levels_ = false;
    int16_t levelView_ = 0;
    int16_t previousView_ = 0;
    int16_t loading_ = 0;
    QString startFilter_;
};
