#pragma once
// What the customer panel needs of the outside membership-points service: the member looked up
// by a mobile number, and the membership panel that shows it. The membership work fills these
// in; until then the default link leaves a trace and keeps the member as it was.
#include <QString>
#include <QStringList>

class frmMain;

class OneMoaLink {
public:
    virtual ~OneMoaLink() = default;
    // Asks the service for the member with that phone number and keeps it in OneMoaMember;
    // failures are handled inside.
    virtual void ReadCstOneMoa(const QString& phone);
    // Shows the kept member in the membership panel of the screen.
    virtual void ShowOneMoaPanel(frmMain& w);

protected:
    static void record(const QString& call);
};

OneMoaLink& oneMoaLink();
void SetOneMoaLink(OneMoaLink* link);   // nullptr restores the default link

// Calls of the default link so far ("ReadCstOneMoa 01012345678", "ShowOneMoaPanel").
const QStringList& OneMoaCallsMade();
void ClearOneMoaCalls();
