#include "platform/doserr.h"
namespace dos {
int doserrno = 0;
}
