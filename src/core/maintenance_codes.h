#pragma once
// The access code of the maintenance tools: the maintenance login's password, and the password
// of the database settings window. Kept here once so the login and the settings agree.
inline constexpr char16_t kMaintenanceAccessCode[] = u"27158830264";
