// Resource ids of the Windows resources (Tarvex.rc).
#define IDR_MAINFRAME 128
