#pragma once
// Simulators of the card networks' components for the tests and the demo store (chosen by the
// setting "giSetVanSim"). Each records what it was given and answers from one process-wide
// script: approve, refuse with a code and message, an error event, status "1M", a pad that signs
// (writing a real image) or fails, a working key good or short, a failed encryption, silence.
// Events come through the event loop, as the real controls raise them.
#include "van/van_components.h"

#include <QStringList>

#include <map>
#include <vector>

namespace van::sim {

enum class PadAnswer { Signed, Error, Silent };
enum class VcatAnswer { Reply, ErrorEvent, Silent };
// How the KIS agent comes back from its exchange: with the script's reply; late (the network
// answered after the agent's own wait ended: the request went, the agent fails with its time-out
// error); unreadable (the reply torn: a reply code that is no code, no answer fields).
enum class KisAnswer { Reply, Late, Unreadable };

struct Script {
    // KIS agent: reply code (property 12), status (30) and the answer properties; a property set
    // here replaces the simulator's own approval value.
    QString kisReplyCode = QStringLiteral("0000");
    int kisStatus = 0;
    std::map<int, QString> kisReply;
    KisAnswer kisAnswer = KisAnswer::Reply;

    PadAnswer pad = PadAnswer::Signed;
    // The number the customer types on the pad (Silent: never).
    QString padNumber = QStringLiteral("01012345678");

    // SMARTRO: the answer to method 5, the status events raised before it, the reply fields
    // (over the simulator's own), the error number of an error event.
    VcatAnswer vcat = VcatAnswer::Reply;
    QStringList vcatStatuses{QStringLiteral("1M")};
    QString vcatReplyCode = QStringLiteral("00");
    std::map<int, QString> vcatReply;
    int16_t vcatErrorNo = -3;
    // Working-key request (method 1): its result and reply field 25 (key at bytes 43-58, index
    // at 59-60).
    int16_t workingKeyResult = 1;
    QString workingKeyField25 = GoodWorkingKeyField();
    int32_t encryptResult = 1;

    // NICE: the library's result and the reply's fields (each followed by FS).
    int32_t niceResult = 1;
    QStringList niceFields = ApprovedNiceFields();

    // What the components were given.
    std::vector<std::map<int, QString>> kisRequests;    // the properties at each method 34
    std::vector<std::map<int, QString>> vcatRequests;   // the fields at each method 5 and 1
    std::vector<QByteArray> niceRequests;               // the bytes of each NICEVCAT call
    QStringList padTexts;                               // "card|info" of each method 6
    QStringList images;                                 // every image file written

    static QString GoodWorkingKeyField();   // 42 filler bytes, "A1B2C3D4E5F60718", "07"
    static QStringList ApprovedNiceFields();
};

// The one script; ResetScript puts the defaults back (approve everything).
Script& CurrentScript();
void ResetScript();

// A simulator's own answer to what it holds, as if its request had gone (no road, no trace, no
// journal): tests of what the dialogs read. False (or 0) when the component is not a simulator.
// The SMARTRO reply or error event comes through the event loop.
bool Answer(KisPosAgent& agent);
int16_t AnswerWorkingKey(SmtVcat& vcat);
bool Answer(SmtVcat& vcat);
int32_t Answer(NiceVcat& nice, const QByteArray& request, NiceVcat::Buffer& buffer);

// The makers the factory uses, and their registration with it.
ComponentMakers Makers();
void RegisterSimulators();

// Writes a small valid BMP image (a signature stand-in); false when the file cannot be written.
bool WriteSignatureImage(const QString& path);

} // namespace van::sim
