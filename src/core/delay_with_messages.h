#pragma once
// A wait during which the program keeps handling its events: timers, paint
// and queued calls run, so windows repaint and the auto tasks go on. Input of
// the user (keys, mouse clicks, closing a window) is held back until the wait
// is over, so no node change or close can free what the waiting code uses
// afterwards.
//
// Returns when at least Milliseconds have passed since the call, measured on
// a monotonic clock.
void DelayWithMessages(int Milliseconds);
