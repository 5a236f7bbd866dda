#pragma once
// The member of the membership-points service, looked up for the sales screen's panel and again
// after a paid sale.
#include <QString>

// Asks the service for the member and fills OneMoaMember (the last reply row wins); shows nothing.
// A failed request changes only the number looked up by.
void ReadOneMoaMember(const QString& number);
