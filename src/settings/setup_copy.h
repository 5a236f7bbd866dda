#pragma once
// The per-terminal copy of the settings in the main database's ZevKorea table: one row per
// setting, its key the setting's name followed by the terminal number. The settings store and the
// table both hold the three connection and password values scrambled.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Connection;

// The 51 settings copied, in the order every operation walks them; the first three go to regText.
const std::vector<QString>& PcCopyKeys();
inline constexpr int kPcTextKeys = 3;
// The row key of the copied setting at index for a terminal ("GsCodeDate" for gsCodeDate).
QString PcRowKey(int index, int32_t pcNo);
// The terminal number of a command: the leading number of the box, halves to even; 0 when there
// is none or it is out of range.
int32_t PcNumberOf(const QString& txtPosNo);

// Row routines. The getters give "" or 0 for a missing row or a failed read; the upserts write one
// column in a transaction of their own (a new row gets 0 and "" elsewhere, an existing one keeps
// its other columns) and return false when the row could not be written.
QString GetPcRegChar(Connection& conn, const QString& rowKey);
QString GetPcRegText(Connection& conn, const QString& rowKey);
int16_t GetPcRegInt(Connection& conn, const QString& rowKey);
bool PutPcRegChar(Connection& conn, const QString& rowKey, const QString& value);
bool PutPcRegText(Connection& conn, const QString& rowKey, const QString& value);
bool PutPcRegInt(Connection& conn, const QString& rowKey, int16_t value);

// Each copied setting's value from the settings store, trimmed, the first three unscrambled.
std::vector<QString> ReadPcSetRegistry();
// The values into the table under the terminal number, then the version row. Returns how many
// rows could not be written (the others are written all the same).
int WritePcSetMainDB(Connection& conn, int32_t pcNo, const std::vector<QString>& values);
// The rows of the terminal: each setting's value (the first three unscrambled), or nullopt where
// the table has no row for it or it could not be read.
std::vector<std::optional<QString>> ReadPcSetMainDB(Connection& conn, int32_t pcNo);
// The values found into the settings store (the first three scrambled again); a setting without a
// row keeps its stored value. Throws PosError when the store cannot be written.
void SavePcSetRegistry(const std::vector<std::optional<QString>>& values);
// Deletes the terminal's rows of every copied setting (the version row stays). Returns how many
// deletes failed.
int DeletePcSetMainDB(Connection& conn, int32_t pcNo);

// Messages of the copy's failures, the count in place of n.
QString PcCopyFailedMessage(int failed);
QString PcNoRowsMessage(int32_t pcNo);
