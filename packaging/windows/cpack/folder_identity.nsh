; Which folder: one spelling of it, whether it can hold the program, and whether it is
; this program's. Every comparison of two folders goes through CanonicalFolder.

; The longest folder: MAX_PATH less its end, a separator and the longest file path.
!define /math MAX_FOLDER_LENGTH 258 - ${LONGEST_FILE_PATH}

; Pushes "" when the folder can hold the program, otherwise why not: it must be a full
; path (C:\…), not a drive's root, and short enough for every file to stay within
; Windows' 260 characters.
Function FolderProblem
    Exch $0
    Push $1
    ; C:\ and C:\\ are the same root.
    trim:
        StrCpy $1 $0 1 -1
        StrCmp $1 "\" 0 +3
        StrCpy $0 $0 -1
        Goto trim
    StrCpy $0 "$0\"
    StrCpy $1 $0 2 1
    StrCmp $1 ":\" 0 relative
    StrLen $1 $0
    IntCmp $1 3 root root
    IntOp $1 $1 - 1
    IntCmp $1 ${MAX_FOLDER_LENGTH} fine fine
        StrCpy $0 "폴더 경로가 너무 깁니다.$\r$\n${MAX_FOLDER_LENGTH}자 이하인 폴더를 고르세요."
        Goto done
    relative:
        StrCpy $0 "폴더는 C:\로 시작하는 전체 경로로 지정하세요."
        Goto done
    root:
        StrCpy $0 "드라이브의 맨 위(예: C:\)에는 설치할 수 없습니다.$\r$\n그 안의 폴더를 고르세요."
        Goto done
    fine:
    StrCpy $0 ""
    done:
    Pop $1
    Exch $0
FunctionEnd
!macro CANONICAL_FOLDER_FUNCTION un
    ; Pushes the folder on the stack in its one spelling: a full path with backslashes,
    ; without "." or "..", doubled or trailing separators, with its long names where it
    ; exists. StrCmp ignores case, as Windows does.
    Function ${un}CanonicalFolder
        Exch $0
        Push $1
        Push $2
        Push $3
        System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
        IntCmp $2 0 done
        StrCpy $0 $1
        ; Doubled separators, should Windows keep them, but for a network path's start.
        StrCpy $2 1
        doubled:
            IntOp $2 $2 + 1
            StrCpy $1 $0 2 $2
            StrCmp $1 "" trailing
            StrCmp $1 "\\" 0 doubled
            StrCpy $1 $0 $2
            IntOp $3 $2 + 1
            StrCpy $3 $0 "" $3
            StrCpy $0 "$1$3"
            IntOp $2 $2 - 1
            Goto doubled
        trailing:
            StrCpy $1 $0 1 -1
            StrCmp $1 "\" 0 long
            StrLen $1 $0
            IntCmp $1 3 long long ; a drive's root keeps its separator
            StrCpy $0 $0 -1
            Goto trailing
        long:
        System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
        IntCmp $2 0 done
        StrCpy $0 $1
        done:
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd
!macroend
!insertmacro CANONICAL_FOLDER_FUNCTION ""
!insertmacro CANONICAL_FOLDER_FUNCTION "un."

; Pushes the ProductName of the version information of the file at the path on the
; stack, or "".
Function ProductNameOf
    Exch $0
    Push $1
    Push $2
    Push $3
    System::Call 'version::GetFileVersionInfoSizeW(w r0, p 0) i .r1'
    StrCpy $2 ""
    IntCmp $1 0 done done
    System::Alloc $1
    Pop $3
    System::Call 'version::GetFileVersionInfoW(w r0, i 0, i r1, p r3) i .r1'
    IntCmp $1 0 free
    System::Call 'version::VerQueryValueW(p r3, w "\StringFileInfo\041204b0\ProductName", *p .r1, *i) i .r0'
    IntCmp $0 0 free
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r2)'
    free:
    System::Free $3
    done:
    StrCpy $0 $2
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd


; A folder given with /D=, which NSIS silently drops when it is relative or a drive's
; root: the raw command line still holds it.
Function CheckGivenFolder
    Push $0
    Push $1
    Push $2
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrLen $1 $0
    find:
        IntOp $1 $1 - 1
        IntCmp $1 0 none none
        StrCpy $2 $0 4 $1
        StrCmp $2 " /D=" 0 find
    IntOp $1 $1 + 4
    StrCpy $0 $0 "" $1
    Push $0
    Call FolderProblem
    Pop $1
    StrCmp $1 "" 0 refused
    ; NSIS took it as given, in whatever spelling.
    Push $0
    Call CanonicalFolder
    Pop $1
    Push $INSTDIR
    Call CanonicalFolder
    Pop $2
    StrCmp $1 $2 none
        StrCpy $1 "폴더는 C:\로 시작하는 전체 경로로 지정하세요."
    refused:
    !insertmacro REFUSE "$1$\r$\n아무것도 설치하지 않았습니다.$\r$\n$\r$\n$0"
    none:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Puts $INSTDIR in its one spelling, then pushes "" when the program may be installed into
; it, or the reason why not, in the words of a box: not a folder that can hold it
; (FolderProblem); inside the installed one's folder, or around it; a folder that holds
; anything but this program. This program's folder is empty, named by the key, holds the record or a
; stopped run's ${ASIDE}, holds the program (a ZIP unzipped there), or its uninstaller
; says whose it is.
Function FolderRefusal
    Push $0
    Push $1
    Push $2
    Push $INSTDIR
    Call CanonicalFolder
    Pop $INSTDIR
    Push $INSTDIR
    Call FolderProblem
    Pop $0
    StrCmp $0 "" 0 done
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCmp $1 "" contents
    Push $1
    Call CanonicalFolder
    Pop $1
    StrCmp $1 $INSTDIR ours
    IfFileExists "$1\*.*" 0 contents
    StrLen $2 $1
    StrCpy $0 $INSTDIR $2
    StrCmp $0 $1 0 around
    StrCpy $0 $INSTDIR 1 $2
    StrCmp $0 "\" nested
    around:
    StrLen $2 $INSTDIR
    StrCpy $0 $1 $2
    StrCmp $0 $INSTDIR 0 contents
    StrCpy $0 $1 1 $2
    StrCmp $0 "\" 0 contents
    nested:
        StrCpy $0 "설치된 폴더의 안이나 바깥 폴더에는 설치할 수 없습니다.$\r$\n설치된 폴더를 그대로 고르거나, 다른 곳의 새 폴더를 고르세요.$\r$\n$\r$\n설치된 폴더: $1$\r$\n고른 폴더: $INSTDIR"
        Goto done
    contents:
    IfFileExists "$INSTDIR\*.*" 0 ours
    IfFileExists "$INSTDIR\${RECORD}" ours
    IfFileExists "$INSTDIR\${ASIDE}\*.*" ours
    IfFileExists "$INSTDIR\${PROGRAM_EXE}" ours
    Push "$INSTDIR\uninstall.exe"
    Call ProductNameOf
    Pop $0
    StrCmp $0 "${PROGRAM_NAME}" ours
    FindFirst $0 $1 "$INSTDIR\*"
    empty:
        StrCmp $1 "" 0 +3
            FindClose $0
            Goto ours
        StrCmp $1 "." +2
        StrCmp $1 ".." 0 others
        FindNext $0 $1
        Goto empty
    others:
    FindClose $0
    StrCpy $0 "이 폴더에는 다른 프로그램이나 파일이 있습니다.$\r$\n빈 폴더나 새 폴더를 고르세요.$\r$\n$\r$\n$INSTDIR"
    Goto done
    ours:
    StrCpy $0 ""
    done:
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
