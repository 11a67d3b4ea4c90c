; The uninstaller: the files its record lists, set aside and then removed, so that it ends
; with all of them gone or none; the key and the shortcuts with them. A user's own files
; stay, and with them the folder, which the wizard then names.
!insertmacro FOLDER_FREE_FUNCTIONS "un."
!insertmacro TRANSACTION_FUNCTIONS "un."

Function un.onInit
    Call un.TakeSetupMutex
    Push $INSTDIR
    Call un.CanonicalFolder
    Pop $INSTDIR
FunctionEnd

; Pushes the names left in the folder, a line each.
Function un.WhatIsLeft
    Push $0
    Push $1
    Push $2
    StrCpy $2 ""
    FindFirst $0 $1 "$INSTDIR\*"
    next:
        StrCmp $1 "" done
        StrCmp $1 "." another
        StrCmp $1 ".." another
        StrCpy $2 "$2- $1$\r$\n"
        another:
        FindNext $0 $1
        Goto next
    done:
    FindClose $0
    StrCpy $0 $2
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; Run from the folder itself (_?=FOLDER), the uninstaller cannot remove its own image,
; which Windows lets it move: out to the temporary files, on the same drive, where it is
; removed at the next start.
Function un.MoveOwnImageOut
    StrCmp $EXEPATH "$INSTDIR\uninstall.exe" 0 done
    Delete "$TEMP\playstore-recovery-uninstall.exe"
    ClearErrors
    Rename $EXEPATH "$TEMP\playstore-recovery-uninstall.exe"
    IfErrors 0 +3
        Delete /REBOOTOK $EXEPATH
        Goto done
    Delete /REBOOTOK "$TEMP\playstore-recovery-uninstall.exe"
    done:
FunctionEnd

Section "Uninstall"
    SetDetailsPrint textonly
    Call un.MakeFolderFree
    Call un.Recover
    Call un.SetAside
    StrCmp $list_failed "" 0 refused
    Call un.Commit
    IfErrors 0 committed
        Call un.PutBack
        Pop $0
        StrCmp $0 "" 0 not_whole
        StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}"
    refused:
        !insertmacro REFUSE "다음 파일을 지우지 못해서 제거하지 않았습니다.$\r$\n아무것도 바꾸지 않았습니다.$\r$\n$\r$\n$list_failed$\r$\n$\r$\n그 파일을 연 프로그램을 닫은 뒤 다시 제거하세요."
    not_whole:
        !insertmacro NOT_WHOLE $0
    committed:
    Delete "$SMPROGRAMS\${SHORTCUT}"
    Delete "$DESKTOP\${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Call un.RemoveEmptiedFolders
    Call un.FinishAside
    Call un.MoveOwnImageOut
    RMDir "$INSTDIR"
    IfFileExists "$INSTDIR\*.*" 0 gone
        Call un.WhatIsLeft
        Pop $0
        MessageBox MB_OK|MB_ICONINFORMATION "${PROGRAM_NAME}을 제거했습니다.$\r$\n프로그램 폴더에 있던 다음 파일은 지우지 않고 남겨 두었습니다.$\r$\n$\r$\n$INSTDIR$\r$\n$0" /SD IDOK
    gone:
SectionEnd
