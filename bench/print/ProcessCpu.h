#pragma once

// The process's processor time so far, user and system over all its threads, in milliseconds.
double processCpuMs();
