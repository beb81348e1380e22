// The few Windows scalar names the program's interfaces are written in.
#pragma once

using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
