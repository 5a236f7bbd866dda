#pragma once
// Qt's own texts (the buttons of message and input boxes, "OK" and "Cancel") in Korean, from the
// translations installed with Qt.

namespace platform {

// Installs Qt's Korean translation into the running application. Returns false when it is not
// installed; the boxes then keep Qt's English texts.
bool LoadQtKoreanTexts();

} // namespace platform
