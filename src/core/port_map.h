#pragma once
// Where the terminal's ports lead: serial port n ("COM3" = 3) and printer port LPTn, each to a
// device path. The environment variable ZEVPOS_PORT_<n> (ZEVPOS_PORT_LPT<n>) comes first (tests,
// several terminals on one machine), then a path set here (the caller takes these from the
// settings store once, see PortMapFromSettings), else /dev/ttyS<n-1> (/dev/lp<n-1>). Numbers
// outside 1..255 lead nowhere: the empty path.
#include <QString>

#include <map>

class PortMap {
public:
    static constexpr int kLastPort = 255;

    // An empty path gives the port its default back.
    void setSerial(int n, const QString& path);
    void setPrinter(int n, const QString& path);

    QString serialPath(int n) const;
    QString printerPath(int n) const;
    // "COM3", "com3:", "LPT1" lead where their port does; any other name is taken as a path
    // (without a closing colon).
    QString devicePath(const QString& portName) const;

    bool operator==(const PortMap&) const = default;

private:
    std::map<int, QString> serial_;
    std::map<int, QString> printer_;
};

// "COM3" / "com3:" -> {"COM", 3}, "LPT1" -> {"LPT", 1}; {"", 0} for a name that is neither.
// The number is not range-checked ("COM0" -> {"COM", 0}); one too long to read gives -1.
std::pair<QString, int> SplitPortName(const QString& name);
