/*
 * Holds the program's one set of openers, empty until filled.
 */
#include "app/record_openers.h"

namespace kalvo {

RecordOpeners& recordOpeners() {
    static RecordOpeners openers;
    return openers;
}

}  // namespace kalvo
