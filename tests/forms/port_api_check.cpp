// SPDX-FileCopyrightText: 2027 The Konvert developers
// SPDX-License-Identifier: MIT

// Builds forms.h over the fake port beside it (fake_port/forms_port.h),
// whose check of the port's API must pass, or fail with its own message for
// each fault the fake is given.

#include "forms.h"
