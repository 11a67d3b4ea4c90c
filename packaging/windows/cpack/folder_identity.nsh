; Which folder: one spelling of it, what it is whatever its spelling, whether it can hold
; the program, and whether it is this program's. Two folders are compared by what they
; are (SameFolder): the same folder through another drive letter (subst) or a link is the
; same folder.
!define FILE_SHARE_ALL 7
!define OPEN_EXISTING 3
!define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

; The longest folder: MAX_PATH less its end, a separator and the longest file path.
!define /math MAX_FOLDER_LENGTH 258 - ${LONGEST_FILE_PATH}

Var given_folder ; 1 when the command line gave the folder (/D=)

; Pushes "" when the folder can hold the program, otherwise why not: it must be a full
; path (C:\…), not a drive's root, and short enough for every file to stay within
; Windows' 260 characters.
Function FolderProblem
    Exch $0
    Push $1
    ; C:\ and C:\\ are the same root.
    ${Do}
        StrCpy $1 $0 1 -1
        ${IfThen} $1 != "\" ${|} ${Break} ${|}
        StrCpy $0 $0 -1
    ${Loop}
    StrCpy $1 "$0\" 2 1
    StrLen $0 $0 ; without a separator at its end
    ${If} $1 != ":\"
        StrCpy $0 "폴더는 C:\로 시작하는 전체 경로로 지정하세요."
    ${ElseIf} $0 <= 2
        StrCpy $0 "드라이브의 맨 위(예: C:\)에는 설치할 수 없습니다.$\r$\n그 안의 폴더를 고르세요."
    ${ElseIf} $0 > ${MAX_FOLDER_LENGTH}
        StrCpy $0 "폴더 경로가 너무 깁니다.$\r$\n${MAX_FOLDER_LENGTH}자 이하인 폴더를 고르세요."
    ${Else}
        StrCpy $0 ""
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd

!macro FOLDER_IDENTITY_FUNCTIONS un
    ; Pushes the folder on the stack in its one spelling: a full path with backslashes,
    ; without "." or "..", doubled or trailing separators, with its long names where it
    ; exists. StrCmp ignores case, as Windows does.
    Function ${un}CanonicalFolder
        Exch $0
        Push $1
        Push $2
        Push $3
        System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
        ${If} $2 <> 0
            StrCpy $0 $1
            ; Doubled separators, should Windows keep them, but for a network path's start.
            StrCpy $2 2
            ${Do}
                StrCpy $1 $0 2 $2
                ${IfThen} $1 == "" ${|} ${Break} ${|}
                ${If} $1 == "\\"
                    StrCpy $1 $0 $2
                    IntOp $3 $2 + 1
                    StrCpy $3 $0 "" $3
                    StrCpy $0 "$1$3"
                ${Else}
                    IntOp $2 $2 + 1
                ${EndIf}
            ${Loop}
            ; Trailing separators, but for a drive's root.
            ${Do}
                StrCpy $1 $0 1 -1
                StrLen $2 $0
                ${If} $1 != "\"
                ${OrIf} $2 <= 3
                    ${Break}
                ${EndIf}
                StrCpy $0 $0 -1
            ${Loop}
            System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
            ${IfThen} $2 <> 0 ${|} StrCpy $0 $1 ${|}
        ${EndIf}
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes what the folder at the path on the stack is, whatever the spelling, drive
    ; letter or link that reaches it: its volume's serial number and its file index, as
    ; "volume:high:low"; or "" where that cannot be read (no such folder).
    Function ${un}FolderIdentity
        Exch $0
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        System::Call 'kernel32::CreateFileW(w r0, i 0, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i ${FILE_FLAG_BACKUP_SEMANTICS}, p 0) p .r1'
        StrCpy $0 ""
        ${If} $1 P<> -1
            System::Alloc 52 ; BY_HANDLE_FILE_INFORMATION
            Pop $2
            System::Call 'kernel32::GetFileInformationByHandle(p r1, p r2) i .r3'
            ${If} $3 <> 0
                ; The attributes and three times, then the volume, the size (two), the
                ; links and the index (two).
                System::Call '*$2(i, i, i, i, i, i, i, i .r3, i, i, i, i .r4, i .r5)'
                StrCpy $0 "$3:$4:$5"
            ${EndIf}
            System::Free $2
            System::Call 'kernel32::CloseHandle(p r1)'
        ${EndIf}
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when the two folders (or files) on the stack are one and the same, by what
    ; they are, or, where either cannot be told, by their one spelling; 0 otherwise.
    Function ${un}SameFolder
        Exch $0
        Exch
        Exch $1
        Push $2
        Push $3
        Push $0
        Call ${un}CanonicalFolder
        Pop $0
        Push $1
        Call ${un}CanonicalFolder
        Pop $1
        Push $0
        Call ${un}FolderIdentity
        Pop $2
        Push $1
        Call ${un}FolderIdentity
        Pop $3
        ${If} $2 != ""
        ${AndIf} $3 != ""
            StrCpy $0 $2
            StrCpy $1 $3
        ${EndIf}
        ${If} $0 == $1
            StrCpy $0 1
        ${Else}
            StrCpy $0 0
        ${EndIf}
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

!if "${un}" == ""
    ; Pushes 1 when the folder on top of the stack holds the one below it, at any depth:
    ; one of that folder's parents is it, by SameFolder; 0 otherwise.
    Function FolderHolds
        Exch $0
        Exch
        Exch $1
        Push $2
        Push $3
        Push $1
        Call ${un}CanonicalFolder
        Pop $1
        StrCpy $3 0
        ${Do}
            Push $1
            Call ${un}ParentFolder
            Pop $1
            StrLen $2 $1
            ${IfThen} $2 < 2 ${|} ${Break} ${|}
            StrCpy $2 $1 1 -1
            ${If} $2 == ":" ; a drive's root is spelled with its separator
                StrCpy $1 "$1\"
            ${EndIf}
            Push $1
            Push $0
            Call ${un}SameFolder
            Pop $3
            ${If} $3 = 1
            ${OrIf} $2 == ":"
                ${Break}
            ${EndIf}
        ${Loop}
        StrCpy $0 $3
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd
!endif

    ; Pushes the ProductName of the version information of the file at the path on the
    ; stack, or "".
    Function ${un}ProductNameOf
        Exch $0
        Push $1
        Push $2
        Push $3
        System::Call 'version::GetFileVersionInfoSizeW(w r0, p 0) i .r1'
        StrCpy $2 ""
        ${If} $1 > 0
            System::Alloc $1
            Pop $3
            System::Call 'version::GetFileVersionInfoW(w r0, i 0, i r1, p r3) i .r1'
            ${If} $1 <> 0
                System::Call 'version::VerQueryValueW(p r3, w "\StringFileInfo\041204b0\ProductName", *p .r1, *i) i .r0'
                ${If} $0 <> 0
                    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r2)'
                ${EndIf}
            ${EndIf}
            System::Free $3
        ${EndIf}
        StrCpy $0 $2
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when the folder on the stack holds an installation of this program: its
    ; record, a stopped run's marks or its uninstaller (by the uninstaller's version
    ; information); 0 otherwise. Another program's folder, whatever the key names, is not.
    Function ${un}OurInstallation
        Exch $0
        Push $1
        StrCpy $1 0
        ${If} ${FileExists} "$0\${RECORD}"
        ${OrIf} ${FileExists} "$0\${ASIDE}\*.*"
            StrCpy $1 1
        ${Else}
            Push "$0\uninstall.exe"
            Call ${un}ProductNameOf
            Pop $0
            ${IfThen} $0 == "${PROGRAM_NAME}" ${|} StrCpy $1 1 ${|}
        ${EndIf}
        StrCpy $0 $1
        Pop $1
        Exch $0
    FunctionEnd
!macroend
!insertmacro FOLDER_IDENTITY_FUNCTIONS ""
!insertmacro FOLDER_IDENTITY_FUNCTIONS "un."

; Pushes 1 when the program may go into the folder on the stack: it is not there, it
; holds an installation of this program, or the program itself (the ZIP unzipped there,
; by the program's version information), or none of this package's names, so that
; installing only adds files (an empty folder, a user's own files, what this program's
; uninstaller left of them); 0 otherwise.
Function FolderTakable
    Exch $0
    Push $1
    StrCpy $1 1
    ${If} ${FileExists} "$0\*.*"
        Push $0
        Call OurInstallation
        Pop $1
        ${If} $1 = 0
            Push "$0\${PROGRAM_EXE}"
            Call ProductNameOf
            Pop $1
            ${If} $1 == "${PROGRAM_NAME}"
                StrCpy $1 1
            ${Else}
                Push $0
                Call HoldsOurNames
                Pop $1
                IntOp $1 1 - $1
            ${EndIf}
        ${EndIf}
    ${EndIf}
    StrCpy $0 $1
    Pop $1
    Exch $0
FunctionEnd

; A folder given with /D=, which NSIS silently drops when it is relative or a drive's
; root: the raw command line still holds it. Sets given_folder.
Function CheckGivenFolder
    Push $0
    Push $1
    Push $2
    StrCpy $given_folder ""
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrLen $1 $0
    ${Do}
        IntOp $1 $1 - 1
        ${IfThen} $1 <= 0 ${|} ${Break} ${|}
        StrCpy $2 $0 4 $1
    ${LoopUntil} $2 == " /D="
    ${If} $1 > 0
        StrCpy $given_folder 1
        IntOp $1 $1 + 4
        StrCpy $0 $0 "" $1
        Push $0
        Call FolderProblem
        Pop $1
        ${If} $1 == ""
            ; NSIS took it as given, in whatever spelling.
            Push $0
            Push $INSTDIR
            Call SameFolder
            Pop $1
            ${If} $1 = 1
                StrCpy $1 ""
            ${Else}
                StrCpy $1 "폴더는 C:\로 시작하는 전체 경로로 지정하세요."
            ${EndIf}
        ${EndIf}
        ${If} $1 != ""
            !insertmacro REFUSE "$1$\r$\n아무것도 설치하지 않았습니다.$\r$\n$\r$\n$0"
        ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Without /D=, the folder the key names, where it holds an installation of ours; the
; default folder where the key names none, or one that does not (the user removed ours by
; hand, and another program took its place).
Function DefaultFolder
    Push $0
    Push $1
    ${If} $given_folder == ""
        StrCpy $INSTDIR "${DEFAULT_FOLDER}"
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            Push $0
            Call OurInstallation
            Pop $1
            ${IfThen} $1 = 1 ${|} StrCpy $INSTDIR $0 ${|}
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; Puts $INSTDIR in its one spelling (the key's, for the installed folder), then pushes ""
; when the program may be installed into
; it, or the reason why not, in the words of a box: not a folder that can hold it
; (FolderProblem); inside the installed one's folder, or around it; a folder that holds
; anything but this program (FolderTakable).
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
    ${If} $0 == ""
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 != ""
            Push $1
            Call CanonicalFolder
            Pop $1
            Push $1
            Push $INSTDIR
            Call SameFolder
            Pop $2
            ; The installed folder reached another way (a drive letter, a link) is spelled
            ; as the key spells it.
            ${IfThen} $2 = 1 ${|} StrCpy $INSTDIR $1 ${|}
            Push $1
            Call OurInstallation
            Pop $2
            ${If} $2 = 1
                Push $INSTDIR
                Push $1
                Call FolderHolds
                Pop $2
                ${If} $2 = 0
                    Push $1
                    Push $INSTDIR
                    Call FolderHolds
                    Pop $2
                ${EndIf}
                ${If} $2 = 1
                    StrCpy $0 "설치된 폴더의 안이나 바깥 폴더에는 설치할 수 없습니다.$\r$\n설치된 폴더를 그대로 고르거나, 다른 곳의 새 폴더를 고르세요.$\r$\n$\r$\n설치된 폴더: $1$\r$\n고른 폴더: $INSTDIR"
                ${EndIf}
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $0 == ""
        Push $INSTDIR
        Call FolderTakable
        Pop $2
        ${If} $2 = 0
            StrCpy $0 "이 폴더에는 다른 프로그램이나 파일이 있습니다.$\r$\n빈 폴더나 새 폴더를 고르세요.$\r$\n$\r$\n$INSTDIR"
        ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
