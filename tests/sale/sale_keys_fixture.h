#pragma once
// The loaded sales screen with goods on file and a stand-in for the key dispatcher: digits typed
// into the code cell stay there; Enter in the code cell of an empty row hands a command-code
// length to RunCommandCode and looks anything else up as goods (ten characters a goods number,
// otherwise a barcode) and prices it; every other key goes to RunLineKey; then the common ending
// (bundle rules and totals) unless the handler ended the event. Nested Enters go the same way.
#include "screen_fixture.h"

#include "sale/sale_keys.h"

#include <functional>
#include <vector>

class SaleKeysTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static Currency C(long long v) { return Currency::fromInt(v); }
    void goods(long long key, long long no, const QString& barcode, const QString& name, long long price);
    void setReg(const char* key, int value);
    void setRegText(const char* key, const QString& value);

    // A line of goods priced into the first free row through the stand-in (as a scan would).
    int scan(const QString& code);
    // A code typed into a row's code cell with the cursor there.
    void type(int row, const QString& code);
    // One key through the stand-in, as the grid raises it.
    void press(int key, int shift = 0);
    // Enter in the code cell of row with code.
    void enter(int row, const QString& code)
    {
        type(row, code);
        press(13);
    }

    // A window of the modal registry that records its name and whether the scanner timer ran while
    // it was open ("frmCust:off"), then does what the test asks.
    void window(const char* name, std::function<void()> act = {});
    bool scanning() { return w->ports.tmrScan.enabled(); }

    // Every Enter the stand-in was given (row|code), and every finished key event, outermost last.
    QStringList enters;
    std::vector<SaleKeyEvent> events;
    // Common endings run.
    int endings = 0;
    QStringList windows;

private:
    QStringList registered_;
};
