#pragma once
// What the customer panel asks of the membership-points service: the member looked up by a
// mobile number, and the panel that shows it. Tests install their own link to see the calls.
#include <QString>

class frmMain;

class OneMoaLink {
public:
    virtual ~OneMoaLink() = default;
    // Asks the service for the member with that phone number and keeps it in OneMoaMember;
    // failures are handled inside.
    virtual void ReadCstOneMoa(const QString& phone);
    // Shows the kept member in the membership panel of the screen.
    virtual void ShowOneMoaPanel(frmMain& w);
};

OneMoaLink& oneMoaLink();
void SetOneMoaLink(OneMoaLink* link);   // nullptr restores the default link
