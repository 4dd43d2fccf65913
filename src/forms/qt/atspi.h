// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// Between the accessibility bus and Qt's bridge to it: every call that
// assistive technology makes over AT-SPI passes here before the bridge
// handles it.

// Puts the gate in front of Qt's bridge as soon as the bridge is on the bus,
// and again whenever assistive technology is switched on. Once per process.
void guardAtSpiCalls();

// Answers the AT-SPI call being handled, if one waits for its answer, as
// refused. A box about to run its own loop calls it: the caller would
// otherwise wait until the box is closed, and a box shown while a write or a
// click from outside was being made means that act does not happen.
void answerWaitingCall();
