// The mail operation lives in platform/ so that the template generator
// shares it without linking the main program.
#pragma once

#include "platform/mail.h"
