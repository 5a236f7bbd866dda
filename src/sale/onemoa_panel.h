#pragma once
// The member of the membership-points service on the sales screen: looked up by a phone or card
// number, shown in the panel's labels, and the member-number box.
#include <QString>

class frmMain;

// The member code as the panel shows it: its first nine characters and "****"; empty for none.
QString OneMoaMaskedCode(const QString& code);

// ReadOneMoaMember under the wait cursor; does not redraw.
void ReadCstOneMoa(const QString& number);
// Redraws the code, name and points labels from OneMoaMember.
void ShowOneMoaPanel(frmMain& w);
// The member-number box: Esc closes it, Enter looks the typed number up.
void OneMoaBoxKeyDown(frmMain& w, int keyCode);
