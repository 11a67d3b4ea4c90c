; Only this program's files, and a run that ends whole or undone.
;
; The record, $INSTDIR\${RECORD}, lists the files an installation put into its folder, the
; record and uninstall.exe included, one path a line (UTF-16LE, lines of ";" are notes;
; the first names the release, the last is "; end"). A folder without a record (the ZIP
; unzipped by hand, an installation of 1.0.0) has as ours only those files of this
; package's own list that are there. Nothing else in the folder is moved, removed or looked
; at, and a folder is removed only when it is empty.
;
; The record and the marks below are files in a folder that the user and every program of
; theirs may write, so each is used only when it is whole and well formed (TrustedList):
; every line read whole, every path one below the folder, and the end line there; and
; what is then read is the copy that was checked, not the file again. A record that is
; not is not used: the folder counts as one without a record, and a box says so. A mark
; that is not stops the run, nothing changed.
;
; A run that changes the folder first moves ours aside into ${ASIDE}, inside the folder
; (the same volume: no room needed), having listed them there in ${EARLIER_LIST}; once all
; are aside, it lists what it will write in ${NEW_LIST}. ${EARLIER_LIST} marks a run under
; way: the next run, installer or uninstaller, finds it before anything else, removes what
; the stopped run wrote and puts the earlier files back. A run becomes whole in one step,
; the point of no return: ${EARLIER_LIST} renamed to ${REMOVE_LIST}, after which what is
; aside is only to be removed, by this run or, stopped, by the next.

!define FILE_ATTRIBUTE_READONLY 1
!ifndef HKEY_CURRENT_USER
    !define HKEY_CURRENT_USER 0x80000001
!endif
!define EARLIER_LIST "${ASIDE}\earlier.files"
; The new uninstaller, written here and then moved over the old one in one step.
!define NEW_UNINSTALLER "${ASIDE}\uninstall.new"
!define MOVEFILE_REPLACE_EXISTING 1
!define NEW_LIST "${ASIDE}\new.files"
; A list of ours is a few dozen lines: one of more is not ours.
!define LONGEST_LIST 1000
; Where TrustedList marks the paths it has read (ListedBefore): a new folder for each list.
!define SEEN "$PLUGINSDIR\listed-before\$lists_checked"
!define SEEN_MARK "listed"
!define REMOVE_LIST "${ASIDE}\remove.files"

Var list_item    ; the path that ForEachListed gives its callback
Var list_base    ; the folder that the paths of a list are relative to
Var list_handle  ; a list being written
Var list_failed  ; the first file a callback could not handle, or ""
Var held_file    ; HeldFile's finding
Var record_told  ; 1 once a box has said that the record is not used
Var recovered    ; what Recover did: "finished", "undone", or "" where nothing was stopped
Var earlier_folder ; an earlier installation in another folder, removed once this one is whole
Var left           ; what an uninstall left in the folder: a user's files, a path a line
Var made_top       ; the topmost folder that this run made for $INSTDIR, or ""
Var names_found    ; HoldsOurNames' finding
Var earlier_made   ; the topmost folder made for $earlier_folder, or ""
Var checked_marks  ; while Recover handles a stopped run, where the copies of its marks that
                   ; it checked are, which are read instead; else ""
Var lists_checked  ; how many lists TrustedList has begun to check
; The values under the key that name a run under way (MarkRun).
!define RUN_FOLDER "RunUnderWay"
!define RUN_KIND "RunKind"
!define RUN_EARLIER "RunRemovesEarlier"
!define RUN_COMMITTED "RunPastNoReturn"
!define RUN_MADE_FOLDER "RunMadeFolder"
; The topmost folder that an installation's install made for its folder, removed with it
; once empty.
!define MADE_FOLDER "MadeFolder"

; The lines of this package's list, with the two files the installer adds.
!macro WRITE_PACKAGE_LIST handle
    !insertmacro WRITE_PACKAGE_FILES ${handle}
    FileWriteUTF16LE ${handle} "uninstall.exe$\r$\n"
    FileWriteUTF16LE ${handle} "${RECORD}$\r$\n"
!macroend
; The last line of a list, without which it is not whole.
!define LIST_END "; end"
!macro END_LIST handle
    FileWriteUTF16LE ${handle} "${LIST_END}$\r$\n"
!macroend

; A file of ours that could not be put back: the folder is not whole. Says which, and that
; the next run finishes the job; exit status 3.
!macro NOT_WHOLE file
    MessageBox MB_OK|MB_ICONSTOP "이전 상태로 되돌리다가 다음 파일을 제자리에 옮기지 못했습니다.$\r$\n$\r$\n${file}$\r$\n$\r$\n그 파일을 연 프로그램을 닫은 뒤 ${RUN_AGAIN}$\r$\n그러면 남은 파일을 마저 되돌려 놓습니다." /SD IDOK
    SetErrorLevel 3
    Quit
!macroend

!macro TRANSACTION_FUNCTIONS un
    !insertmacro FOR_INSTALLER_OR_UNINSTALLER "${un}"
    ; Calls the function whose address is on top of the stack once for each path of the
    ; list file below it, with the path in $list_item. A copy is read, so that the list
    ; (a record among the files it lists) is not held open while the callback runs.
    Function ${un}ForEachListed
        Exch $1
        Exch
        Exch $0
        Push $2
        Push $3
        InitPluginsDir
        System::Call 'kernel32::CopyFileW(w r0, w "$PLUGINSDIR\listed.files", i 0) i .r2'
        ClearErrors
        ${If} $2 <> 0
            FileOpen $2 "$PLUGINSDIR\listed.files" r
        ${Else}
            SetErrors
        ${EndIf}
        ${IfNot} ${Errors}
            ${Do}
                ClearErrors
                FileReadUTF16LE $2 $3
                ${IfThen} ${Errors} ${|} ${Break} ${|}
                ${Do}
                    StrCpy $0 $3 1 -1
                    ${If} $0 != "$\n"
                    ${AndIf} $0 != "$\r"
                        ${Break}
                    ${EndIf}
                    StrCpy $3 $3 -1
                ${Loop}
                StrCpy $0 $3 1
                ${If} $3 != ""
                ${AndIf} $0 != ";"
                    StrCpy $list_item $3
                    Call $1
                ${EndIf}
            ${Loop}
            FileClose $2
        ${EndIf}
        Pop $3
        Pop $2
        Pop $0
        Pop $1
    FunctionEnd

    ; Pushes 1 when the name on the stack is one that Windows takes for a device, with or
    ; without an extension (NUL, con, AUX.txt, COM1, nul.txt), 0 otherwise.
    Function ${un}DeviceName
        Exch $0
        Push $1
        Push $2
        ; The name up to its first dot, without the spaces before it.
        StrCpy $1 0
        ${Do}
            StrCpy $2 $0 1 $1
            ${IfThen} $2 == "" ${|} ${Break} ${|}
            ${IfThen} $2 == "." ${|} ${Break} ${|}
            IntOp $1 $1 + 1
        ${Loop}
        StrCpy $0 $0 $1
        ${Do}
            StrCpy $2 $0 1 -1
            ${IfThen} $2 != " " ${|} ${Break} ${|}
            StrCpy $0 $0 -1
        ${Loop}
        StrCpy $1 $0 3
        StrCpy $2 $0 "" 3
        ${If} $0 == CON
        ${OrIf} $0 == PRN
        ${OrIf} $0 == AUX
        ${OrIf} $0 == NUL
            StrCpy $0 1
        ${ElseIf} $1 == COM
        ${OrIf} $1 == LPT
            StrCpy $0 0
            StrLen $1 $2
            ${If} $1 = 1
                ${For} $1 0 9
                    ${IfThen} $2 == $1 ${|} StrCpy $0 1 ${|}
                ${Next}
            ${EndIf}
        ${Else}
            StrCpy $0 0
        ${EndIf}
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when the path on the stack may stand in a list of ours: a relative path that
    ; stays below the folder, at most LONGEST_FILE_PATH long, each of its parts a name
    ; (not "." or "..", nor ending in a dot or space, which Windows drops, nor a device's),
    ; with no drive, no leading, doubled or trailing separator and no wildcard; 0 otherwise.
    Function ${un}SafeListedPath
        Exch $0
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        StrLen $1 $0
        ${If} $1 > 0
        ${AndIf} $1 <= ${LONGEST_FILE_PATH}
            StrCpy $3 1
        ${Else}
            StrCpy $3 0
        ${EndIf}
        StrCpy $1 0  ; where in the path
        StrCpy $2 "" ; the part read so far
        ${DoWhile} $3 = 1
            StrCpy $4 $0 1 $1
            ${If} $4 == "\"
            ${OrIf} $4 == "/"
            ${OrIf} $4 == ""
                StrCpy $5 $2 1 -1 ; its last character
                ${If} $5 == ""
                ${OrIf} $5 == "."
                ${OrIf} $5 == " "
                    StrCpy $3 0
                ${Else}
                    Push $2
                    Call ${un}DeviceName
                    Pop $5
                    ${IfThen} $5 = 1 ${|} StrCpy $3 0 ${|}
                ${EndIf}
                ${IfThen} $4 == "" ${|} ${Break} ${|}
                StrCpy $2 ""
            ${ElseIf} $4 == ":"
            ${OrIf} $4 == "*"
            ${OrIf} $4 == "?"
            ${OrIf} $4 == '"'
            ${OrIf} $4 == "<"
            ${OrIf} $4 == ">"
            ${OrIf} $4 == "|"
                StrCpy $3 0
            ${Else}
                StrCpy $2 "$2$4"
            ${EndIf}
            IntOp $1 $1 + 1
        ${Loop}
        StrCpy $0 $3
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; In TrustedList: pushes 1 when the path on the stack was listed before in the list
    ; being checked, by what Windows takes for the same file (another case, "/" for "\"),
    ; or where that cannot be told; 0 otherwise, the path then marked as listed. The marks
    ; are folders in ${SEEN}, the list's own.
    Function ${un}ListedBefore
        Exch $0
        Push $1
        Push $2
        Push $3
        StrCpy $1 ""
        StrCpy $2 0
        ${Do}
            StrCpy $3 $0 1 $2
            ${IfThen} $3 == "" ${|} ${Break} ${|}
            ${IfThen} $3 == "/" ${|} StrCpy $3 "\" ${|}
            StrCpy $1 "$1$3"
            IntOp $2 $2 + 1
        ${Loop}
        StrCpy $1 "${SEEN}\$1"
        StrCpy $0 1
        ${IfNot} ${FileExists} "$1\${SEEN_MARK}"
            CreateDirectory $1
            ClearErrors
            FileOpen $2 "$1\${SEEN_MARK}" w
            ${IfNot} ${Errors}
                FileClose $2
                StrCpy $0 0
            ${EndIf}
        ${EndIf}
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when the list file at the path below the top of the stack is whole and well
    ; formed: every line read whole with its line break, notes (";") or paths that
    ; SafeListedPath takes, each once and at most LONGEST_LIST of them, and "; end" last; 0
    ; otherwise: cut short, in another encoding, empty, naming a path outside the folder,
    ; or one twice (moved aside the second time, it would be missing). What is checked is
    ; a copy, made at the path on top of the stack, and only that copy is read after: a
    ; program that writes the list meanwhile changes nothing that was checked. An
    ; unchecked copy is removed.
    Function ${un}TrustedList
        Exch $1
        Exch
        Exch $0
        Push $2
        Push $3
        Push $4
        Push $5
        Push $6
        StrCpy $3 0
        StrCpy $6 0 ; paths read
        IntOp $lists_checked $lists_checked + 1
        StrCpy $5 $1
        Push $5
        Call ${un}ParentFolder
        Pop $2
        CreateDirectory $2
        Delete $5
        System::Call 'kernel32::CopyFileW(w r0, w r5, i 0) i .r2'
        ClearErrors
        ${If} $2 <> 0
            FileOpen $1 $5 r
        ${Else}
            SetErrors
        ${EndIf}
        ${IfNot} ${Errors}
            StrCpy $3 1
            StrCpy $0 "" ; "end" once the end line is read
            ${Do}
                ClearErrors
                FileReadUTF16LE $1 $2
                ${IfThen} ${Errors} ${|} ${Break} ${|}
                StrCpy $4 $2 2 -2
                ${If} $0 != ""    ; a line after the end
                ${OrIf} $4 != "$\r$\n" ; a line cut short, or longer than a string
                    StrCpy $3 0
                    ${Break}
                ${EndIf}
                StrCpy $2 $2 -2
                StrCpy $4 $2 1
                ${If} $2 == "${LIST_END}"
                    StrCpy $0 end
                ${ElseIf} $4 != ";"
                    Push $2
                    Call ${un}SafeListedPath
                    Pop $3
                    ${IfThen} $3 = 0 ${|} ${Break} ${|}
                    IntOp $6 $6 + 1
                    Push $2
                    Call ${un}ListedBefore
                    Pop $4
                    ${If} $4 = 1
                    ${OrIf} $6 > ${LONGEST_LIST}
                        StrCpy $3 0
                        ${Break}
                    ${EndIf}
                ${EndIf}
            ${Loop}
            FileClose $1
            ${IfThen} $0 == "" ${|} StrCpy $3 0 ${|}
        ${EndIf}
        ${IfThen} $3 = 0 ${|} Delete $5 ${|}
        StrCpy $0 $3
        Pop $6
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Exch $0
        Exch
        Pop $1
    FunctionEnd

    ; Writes the file at the path on the stack through to the disk. Pushes 1 when it is
    ; there, else 0: it could not be opened for it (another program holds it without
    ; sharing its writing) or the disk failed. Written and not flushed, a file may read as
    ; zeros after a power cut, its length kept, while renames and deletions made before
    ; the cut stand; so each file a next run relies on is flushed before the step that
    ; makes it needed.
    Function ${un}FlushFile
        Exch $0
        Push $1
        Push $2
        Push $3
        ; A read-only file (the copy aside of one) is opened for it with that attribute
        ; taken off for the moment.
        System::Call 'kernel32::GetFileAttributesW(w r0) i .r2'
        IntOp $3 $2 & ${FILE_ATTRIBUTE_READONLY}
        ${IfThen} $2 = -1 ${|} StrCpy $3 0 ${|}
        ${If} $3 <> 0
            IntOp $3 $2 ^ ${FILE_ATTRIBUTE_READONLY}
            System::Call 'kernel32::SetFileAttributesW(w r0, i r3)'
        ${EndIf}
        System::Call 'kernel32::CreateFileW(w r0, i ${GENERIC_WRITE}, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .r1'
        ${If} $3 <> 0
            System::Call 'kernel32::SetFileAttributesW(w r0, i r2)'
        ${EndIf}
        ${If} $1 P<> -1
            System::Call 'kernel32::FlushFileBuffers(p r1) i .r0'
            System::Call 'kernel32::CloseHandle(p r1)'
            ${IfThen} $0 <> 0 ${|} StrCpy $0 1 ${|}
        ${Else}
            StrCpy $0 0
        ${EndIf}
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; The values under the key written through to the disk, as FlushFile does a file's.
    Function ${un}FlushKey
        System::Call 'advapi32::RegFlushKey(p ${HKEY_CURRENT_USER})'
    FunctionEnd

!if "${un}" == ""
    ; FlushFile for a file that the install wrote, before its point of no return: one that
    ; cannot be written through is one that could not be written, with NSIS's box for it
    ; ([다시 시도], [취소]). Sets the error flag where it is not written through.
    Function FlushWrittenFile
        Exch $0
        Push $1
        ${Do}
            Push $0
            Call FlushFile
            Pop $1
            ${IfThen} $1 = 1 ${|} ${Break} ${|}
            ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONSTOP "$(^FileError_NoIgnore)" /SD IDCANCEL IDRETRY`
                ${Break}
            ${EndIf}
        ${Loop}
        ClearErrors
        ${IfThen} $1 <> 1 ${|} SetErrors ${|}
        Pop $1
        Pop $0
    FunctionEnd

    ; In FlushWritten.
    Function FlushListed
        ${If} $list_failed == ""
            Push "$INSTDIR\$list_item"
            Call FlushWrittenFile
            ${IfThen} ${Errors} ${|} StrCpy $list_failed "$INSTDIR\$list_item" ${|}
        ${EndIf}
    FunctionEnd

    ; Before the point of no return: every file that the run wrote, the record among them,
    ; on the disk, so that after a power cut a committed run is whole. (${NEW_LIST} and
    ; ${EARLIER_LIST} were written through before they were put in place.) Sets the error
    ; flag where one is not.
    Function FlushWritten
        Push $0
        StrCpy $list_failed ""
        Push "$INSTDIR\${NEW_LIST}"
        GetFunctionAddress $0 FlushListed
        Push $0
        Call ForEachListed
        ClearErrors
        ${IfThen} $list_failed != "" ${|} SetErrors ${|}
        Pop $0
    FunctionEnd
!endif

    ; Pushes the folder that holds the path on the stack.
    Function ${un}ParentFolder
        Exch $0
        Push $1
        Push $2
        StrLen $1 $0
        ${Do}
            IntOp $1 $1 - 1
            ${IfThen} $1 <= 0 ${|} ${Break} ${|}
            StrCpy $2 $0 1 $1
        ${LoopUntil} $2 == "\"
        ${IfThen} $1 < 0 ${|} StrCpy $1 0 ${|}
        StrCpy $0 $0 $1
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Removes the folders that held the file at the path on the stack, up to $list_base,
    ; each only if it is empty.
    Function ${un}RemoveEmptyParents
        Exch $0
        Push $1
        Push $2
        StrLen $1 $list_base
        ${Do}
            Push $0
            Call ${un}ParentFolder
            Pop $0
            StrLen $2 $0
            ${IfThen} $2 <= $1 ${|} ${Break} ${|}
            ClearErrors
            RMDir $0
        ${LoopUntil} ${Errors}
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; In RemoveEmptiedFolders.
    Function ${un}RemoveParentsOfListed
        Push "$list_base\$list_item"
        Call ${un}RemoveEmptyParents
    FunctionEnd

    ; After the point of no return: the folders of the folder that held only the earlier
    ; files, now empty.
    Function ${un}RemoveEmptiedFolders
        Push $0
        StrCpy $list_base $INSTDIR
        Push "$INSTDIR\${REMOVE_LIST}"
        GetFunctionAddress $0 ${un}RemoveParentsOfListed
        Push $0
        Call ${un}ForEachListed
        Pop $0
    FunctionEnd

    ; Removes every empty folder in the folder on the stack, then the folder if it is empty:
    ; for ${ASIDE}, which holds ours only.
    Function ${un}RemoveEmptyFolders
        Exch $0
        Push $1
        Push $2
        FindFirst $1 $2 "$0\*"
        ${DoUntil} $2 == ""
            ${If} $2 != "."
            ${AndIf} $2 != ".."
            ${AndIf} ${FileExists} "$0\$2\*.*"
                Push "$0\$2"
                Call ${un}RemoveEmptyFolders
            ${EndIf}
            FindNext $1 $2
        ${Loop}
        FindClose $1
        RMDir $0
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

!if "${un}" == ""
    ; Pushes 1 for a path that a package without the ADB files leaves where it is, 0
    ; otherwise: the ADB files, a user's own or an earlier package's, without which the
    ; program does nothing. Its uninstaller removes those its record lists.
    Function KeptAdbFile
        Exch $0
        Push $1
        StrCpy $1 0
!ifndef WITH_ADB_FILES
        !insertmacro FOR_EACH_ADB_FILE KEEP_ADB_FILE
!endif
        StrCpy $0 $1
        Pop $1
        Exch $0
    FunctionEnd
!endif

    ; Pushes the list of this program's files in $INSTDIR: the copy of its record that was
    ; checked, or this package's where there is none, or where it is not whole and well
    ; formed, which a box says once.
    Function ${un}OursList
        Push $0
        Push $1
        StrCpy $1 0
        StrCpy $0 "$INSTDIR\${RECORD}"
        InitPluginsDir
        ${If} ${FileExists} $0
            Push $0
            Push "$PLUGINSDIR\checked\${RECORD}"
            Call ${un}TrustedList
            Pop $1
            ${If} $1 = 0
            ${AndIf} $record_told != 1
                StrCpy $record_told 1
                MessageBox MB_OK|MB_ICONINFORMATION "이 폴더의 설치 기록 파일이 손상되어 있어서 쓰지 않습니다.$\r$\n$\r$\n$0$\r$\n$\r$\n이 프로그램에 들어 있는 파일만 바꾸거나 지웁니다.$\r$\n폴더의 다른 파일은 그대로 둡니다." /SD IDOK
            ${EndIf}
        ${EndIf}
        ${If} $1 = 1
            StrCpy $0 "$PLUGINSDIR\checked\${RECORD}"
        ${Else}
            Call ${un}PackageList
            Pop $0
        ${EndIf}
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes the path of this package's list, written in the temporary files.
    Function ${un}PackageList
        Push $0
        Push $1
        InitPluginsDir
        StrCpy $0 "$PLUGINSDIR\package.files"
        FileOpen $1 $0 w
        !insertmacro WRITE_PACKAGE_LIST $1
        !insertmacro END_LIST $1
        FileClose $1
        Pop $1
        Exch $0
    FunctionEnd

    ; In HoldsOurNames: $names_found becomes 1 where $list_base holds $list_item.
    Function ${un}NameThere
        ${IfThen} ${FileExists} "$list_base\$list_item" ${|} StrCpy $names_found 1 ${|}
    FunctionEnd

    ; Pushes 1 when the folder on the stack holds a file or folder of one of this package's
    ; names (its list, the uninstaller and the record), 0 otherwise.
    Function ${un}HoldsOurNames
        Exch $0
        Push $1
        Push $list_base
        StrCpy $names_found 0
        StrCpy $list_base $0
        Call ${un}PackageList
        GetFunctionAddress $1 ${un}NameThere
        Push $1
        Call ${un}ForEachListed
        StrCpy $0 $names_found
        Pop $list_base
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when the folder on the stack is one that a run of ours, stopped past its point
    ; of no return, may still be removing as the earlier installation: it holds an
    ; installation of ours, or only what such a removal leaves (the list of a user's files,
    ; and none of this package's names); 0 otherwise: another program's folder, a user's.
    Function ${un}EarlierToRemove
        Exch $0
        Push $1
        Push $0
        Call ${un}OurInstallation
        Pop $1
        ${If} $1 = 0
        ${AndIf} ${FileExists} "$0\${KEPT_LIST}"
            Push $0
            Call ${un}HoldsOurNames
            Pop $1
            IntOp $1 1 - $1
        ${EndIf}
        StrCpy $0 $1
        Pop $1
        Exch $0
    FunctionEnd

    ; For a callback of ForEachListed: pushes 1 when $list_item is a file of ours that is in
    ; $INSTDIR to be handled, 0 for one that is not there, a folder of that name, the
    ; uninstaller's own image (run in the folder with _?=) or, installing, a kept ADB file.
    Function ${un}ListedFileThere
        Push $0
        StrCpy $0 0
        ${If} "$INSTDIR\$list_item" != $EXEPATH
        ${AndIf} ${FileExists} "$INSTDIR\$list_item"
        ${AndIfNot} ${FileExists} "$INSTDIR\$list_item\*.*"
            StrCpy $0 1
!if "${un}" == ""
            Push $list_item
            Call KeptAdbFile
            Pop $0
            IntOp $0 1 - $0
!endif
        ${EndIf}
        Exch $0
    FunctionEnd

    ; In SetAside: lists a file of ours that is there.
    Function ${un}ListIfThere
        Push $0
        Call ${un}ListedFileThere
        Pop $0
        ${If} $0 = 1
            ClearErrors
            FileWriteUTF16LE $list_handle "$list_item$\r$\n"
            ${IfThen} ${Errors} ${|} StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}" ${|}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; In SetAside: moves a listed file into ${ASIDE}, until one cannot be moved. What the key
    ; and the shortcuts name (the uninstaller, the program) is copied instead, and stays
    ; where it is until it is replaced or, uninstalled, the key is gone.
    Function ${un}MoveAside
        Push $0
        ${If} $list_failed == ""
            Push "$INSTDIR\${ASIDE}\$list_item"
            Call ${un}ParentFolder
            Pop $0
            CreateDirectory $0
            ClearErrors
            ${If} $list_item == "uninstall.exe"
            ${OrIf} $list_item == "${PROGRAM_EXE}"
                ; On the disk before anything of the earlier release is replaced: a run
                ; undone after a power cut puts this copy back.
                System::Call 'kernel32::CopyFileW(w "$INSTDIR\$list_item", w "$INSTDIR\${ASIDE}\$list_item", i 0) i .r0'
                ${If} $0 <> 0
                    Push "$INSTDIR\${ASIDE}\$list_item"
                    Call ${un}FlushFile
                    Pop $0
                ${EndIf}
                ClearErrors
                ${IfThen} $0 = 0 ${|} SetErrors ${|}
            ${Else}
                Rename "$INSTDIR\$list_item" "$INSTDIR\${ASIDE}\$list_item"
            ${EndIf}
            ${IfThen} ${Errors} ${|} StrCpy $list_failed "$INSTDIR\$list_item" ${|}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; Moves the file at the path below the top of the stack to the path on top, over
    ; whatever is there, in one step where Windows can; pushes 1 when it is moved, else 0.
    Function ${un}MoveOver
        Exch $0
        Exch
        Exch $1
        Push $2
        System::Call 'kernel32::MoveFileExW(w r1, w r0, i ${MOVEFILE_REPLACE_EXISTING}) i .r2'
        ${If} $2 = 0 ; a read-only file in the way
            Delete $0
            ClearErrors
            Rename $1 $0
            ${If} ${Errors}
                StrCpy $2 0
            ${Else}
                StrCpy $2 1
            ${EndIf}
        ${Else}
            StrCpy $2 1
        ${EndIf}
        StrCpy $0 $2
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; In PutBack: moves a file back from ${ASIDE}, over a new one in its place.
    Function ${un}MoveBack
        Push $0
        ${If} ${FileExists} "$INSTDIR\${ASIDE}\$list_item"
            Push "$INSTDIR\$list_item"
            Call ${un}ParentFolder
            Pop $0
            CreateDirectory $0
            Push "$INSTDIR\${ASIDE}\$list_item"
            Push "$INSTDIR\$list_item"
            Call ${un}MoveOver
            Pop $0
            ${If} $0 = 0
            ${AndIf} $list_failed == ""
                StrCpy $list_failed "$INSTDIR\$list_item"
            ${EndIf}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; Pushes the path to read the mark named on the stack (${EARLIER_LIST}, ${NEW_LIST},
    ; ${REMOVE_LIST}) from: in $INSTDIR, where this run wrote it, or, for a stopped run's,
    ; the copy that Recover checked.
    Function ${un}MarkToRead
        Exch $0
        ${If} $checked_marks != ""
            StrCpy $0 "$checked_marks\$0"
        ${Else}
            StrCpy $0 "$INSTDIR\$0"
        ${EndIf}
        Exch $0
    FunctionEnd

    ; In DeleteNew: pushes 1 when ${EARLIER_LIST} names $list_item, 0 otherwise. Read here
    ; itself, as ForEachListed is reading its own list meanwhile.
    Function ${un}EarlierListed
        Push $0
        Push $1
        Push $2
        StrCpy $0 0
        Push "${EARLIER_LIST}"
        Call ${un}MarkToRead
        Pop $2
        ClearErrors
        FileOpen $1 $2 r
        ${IfNot} ${Errors}
            ${Do}
                ClearErrors
                FileReadUTF16LE $1 $2
                ${IfThen} ${Errors} ${|} ${Break} ${|}
                ${If} $2 == "$list_item$\r$\n"
                    StrCpy $0 1
                    ${Break}
                ${EndIf}
            ${Loop}
            FileClose $1
        ${EndIf}
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; In DeleteNew: removes a file that the failed or stopped run wrote. Where the earlier
    ; release had a file of that name, it is the new one only while the earlier one is
    ; still aside: one already put back stays.
    Function ${un}DeleteWritten
        Push $0
        StrCpy $0 0
        ${IfNot} ${FileExists} "$INSTDIR\${ASIDE}\$list_item"
            Call ${un}EarlierListed
            Pop $0
        ${EndIf}
        ${IfThen} $0 = 0 ${|} Call ${un}DeleteListed ${|}
        Pop $0
    FunctionEnd

    ; Removes a listed file from $list_base, and the folders that held it once empty.
    Function ${un}DeleteListed
        Delete "$list_base\$list_item"
        Push "$list_base\$list_item"
        Call ${un}RemoveEmptyParents
    FunctionEnd

    ; Moves this program's files in $INSTDIR into ${ASIDE}, listed there first. $list_failed
    ; is "" when all are aside; otherwise the file that could not be moved or the list
    ; that could not be written, and then what was moved is back (or the run has quit as
    ; not whole).
    Function ${un}SetAside
        Push $0
        StrCpy $list_failed ""
        ClearErrors
        CreateDirectory "$INSTDIR\${ASIDE}"
        ${If} ${Errors}
            StrCpy $list_failed "$INSTDIR\${ASIDE}"
        ${Else}
            ; What is there, listed whole before the list is put in place.
            ClearErrors
            FileOpen $list_handle "$INSTDIR\${EARLIER_LIST}.new" w
            ${If} ${Errors}
                StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}"
            ${Else}
                Call ${un}OursList
                GetFunctionAddress $0 ${un}ListIfThere
                Push $0
                Call ${un}ForEachListed
                ClearErrors
                !insertmacro END_LIST $list_handle
                ${IfThen} ${Errors} ${|} StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}" ${|}
                FileClose $list_handle
                Push "$INSTDIR\${EARLIER_LIST}.new"
                Call ${un}FlushFile
                Pop $0
                ${IfThen} $0 <> 1 ${|} StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}" ${|}
                ${If} $list_failed == ""
                    ClearErrors
                    Rename "$INSTDIR\${EARLIER_LIST}.new" "$INSTDIR\${EARLIER_LIST}"
                    ${IfThen} ${Errors} ${|} StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}" ${|}
                ${EndIf}
            ${EndIf}
            ${If} $list_failed != ""
                ; Not listed: nothing was moved.
                Delete "$INSTDIR\${EARLIER_LIST}.new"
                Push "$INSTDIR\${ASIDE}"
                Call ${un}RemoveEmptyFolders
            ${Else}
                Push "$INSTDIR\${EARLIER_LIST}"
                GetFunctionAddress $0 ${un}MoveAside
                Push $0
                Call ${un}ForEachListed
                ${If} $list_failed != ""
                    Push $list_failed
                    Call ${un}PutBack
                    Pop $0
                    ${If} $0 != ""
                        !insertmacro NOT_WHOLE $0
                    ${EndIf}
                    Pop $list_failed
                ${EndIf}
            ${EndIf}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; Puts what ${EARLIER_LIST} names back from ${ASIDE}, every one that can be. Pushes ""
    ; when all are back, the lists and ${ASIDE} then gone; otherwise the first file that
    ; could not be put back, with the lists kept for the next run.
    Function ${un}PutBack
        Push $0
        StrCpy $list_failed ""
        Push "${EARLIER_LIST}"
        Call ${un}MarkToRead
        GetFunctionAddress $0 ${un}MoveBack
        Push $0
        Call ${un}ForEachListed
        ${If} $list_failed == ""
            Delete "$INSTDIR\${NEW_UNINSTALLER}"
            Delete "$INSTDIR\${NEW_LIST}"
            Delete "$INSTDIR\${NEW_LIST}.new"
            Delete "$INSTDIR\${EARLIER_LIST}"
            Push "$INSTDIR\${ASIDE}"
            Call ${un}RemoveEmptyFolders
        ${EndIf}
        StrCpy $0 $list_failed
        Exch $0
    FunctionEnd

    ; Removes what ${NEW_LIST} names from the folder: what a failed or stopped run wrote.
    Function ${un}DeleteNew
        Push $0
        StrCpy $list_base $INSTDIR
        Push "${NEW_LIST}"
        Call ${un}MarkToRead
        GetFunctionAddress $0 ${un}DeleteWritten
        Push $0
        Call ${un}ForEachListed
        Pop $0
    FunctionEnd

    ; After the point of no return: removes what ${REMOVE_LIST} names from ${ASIDE}, and
    ; ${ASIDE} once empty. A file held with full sharing (an indexer) goes only once it is
    ; let go: ${ASIDE}, which then holds nothing but such files, goes to the temporary
    ; files, out of the program folder.
    Function ${un}FinishAside
        Push $0
        StrCpy $list_base "$INSTDIR\${ASIDE}"
        Push "${REMOVE_LIST}"
        Call ${un}MarkToRead
        GetFunctionAddress $0 ${un}DeleteListed
        Push $0
        Call ${un}ForEachListed
        StrCpy $list_base $INSTDIR
        Delete "$INSTDIR\${NEW_UNINSTALLER}"
        Delete "$INSTDIR\${NEW_LIST}"
        Delete "$INSTDIR\${NEW_LIST}.new"
        Delete "$INSTDIR\${REMOVE_LIST}"
        StrCpy $0 0
        ${Do}
            Push "$INSTDIR\${ASIDE}"
            Call ${un}RemoveEmptyFolders
            ${IfNot} ${FileExists} "$INSTDIR\${ASIDE}\*.*"
                ${Break}
            ${EndIf}
            IntOp $0 $0 + 1
            ${IfThen} $0 >= 10 ${|} ${Break} ${|}
            Sleep 200
        ${Loop}
        ${If} ${FileExists} "$INSTDIR\${ASIDE}\*.*"
            ; One left there by an earlier run holds such files too, gone once let go.
            Push "$TEMP\playstore-recovery${ASIDE}"
            Call ${un}RemoveEmptyFolders
            Rename "$INSTDIR\${ASIDE}" "$TEMP\playstore-recovery${ASIDE}"
        ${EndIf}
        Pop $0
    FunctionEnd

    ; The point of no return: what is aside is the earlier release's, to be removed.
    Function ${un}Commit
        ClearErrors
        Rename "$INSTDIR\${EARLIER_LIST}" "$INSTDIR\${REMOVE_LIST}"
    FunctionEnd

    ; In Recover, for a run to be undone: ${NEW_LIST}, checked into $PLUGINSDIR\checked.
    ; One that is not whole was written by an earlier release, which wrote it in place and
    ; flushed it only before its commit, and then cut by a power failure: what the stopped
    ; run wrote is then taken to be this package's files, those of them that the earlier
    ; release had being new only while its own are aside (DeleteWritten).
    Function ${un}CheckNewList
        Push $0
        Delete "$PLUGINSDIR\checked\${NEW_LIST}"
        ${If} ${FileExists} "$INSTDIR\${NEW_LIST}"
            Push "$INSTDIR\${NEW_LIST}"
            Push "$PLUGINSDIR\checked\${NEW_LIST}"
            Call ${un}TrustedList
            Pop $0
            ${If} $0 = 0
                FileOpen $0 "$PLUGINSDIR\checked\${NEW_LIST}" w
                !insertmacro WRITE_PACKAGE_LIST $0
                !insertmacro END_LIST $0
                FileClose $0
            ${EndIf}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; A run stopped midway in $INSTDIR (power cut, Task Manager), before anything else:
    ; finished when it had become whole, undone when not. Quits as not whole when a file
    ; cannot be put back.
    ; Sets $recovered to "finished", "undone" or "" (nothing was stopped there).
    Function ${un}Recover
        Push $0
        StrCpy $recovered ""
        ${If} ${FileExists} "$INSTDIR\${ASIDE}\*.*"
            InitPluginsDir
            !insertmacro TRUSTED_MARK "${REMOVE_LIST}"
            !insertmacro TRUSTED_MARK "${EARLIER_LIST}"
            ${If} ${FileExists} "$PLUGINSDIR\checked\${EARLIER_LIST}"
                Call ${un}CheckNewList
            ${Else}
                !insertmacro TRUSTED_MARK "${NEW_LIST}"
            ${EndIf}
            StrCpy $checked_marks "$PLUGINSDIR\checked"
            ${If} ${FileExists} "$checked_marks\${REMOVE_LIST}"
                ; Where the key names this run, it says so before the mark that does goes.
                ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RUN_FOLDER}"
                ${If} $0 == $INSTDIR
                    Call ${un}MarkRunPastNoReturn
                ${EndIf}
                Call ${un}FinishAside
                StrCpy $recovered finished
            ${ElseIf} ${FileExists} "$checked_marks\${EARLIER_LIST}"
                Call ${un}DeleteNew
                Call ${un}PutBack
                Pop $0
                ${If} $0 != ""
                    !insertmacro NOT_WHOLE $0
                ${EndIf}
                StrCpy $recovered undone
            ${Else} ; stopped before it had moved anything
                Delete "$INSTDIR\${EARLIER_LIST}.new"
                Delete "$INSTDIR\${NEW_LIST}.new"
                Delete "$INSTDIR\${NEW_UNINSTALLER}"
                Push "$INSTDIR\${ASIDE}"
                Call ${un}RemoveEmptyFolders
                StrCpy $recovered undone
            ${EndIf}
            StrCpy $checked_marks ""
        ${EndIf}
        Pop $0
    FunctionEnd

    ; The earlier installation elsewhere, $earlier_folder: its files by its record, the
    ; folders that held them, and its folder once nothing else is in it, with the folders
    ; its install made for it ($earlier_made); else what is left, a user's files, listed
    ; there as an uninstall lists them.
    Function ${un}RemoveEarlierElsewhere
        Push $0
        Push $1
        StrCpy $1 $INSTDIR
        StrCpy $INSTDIR $earlier_folder
        Call ${un}OursList
        StrCpy $list_base $INSTDIR
        GetFunctionAddress $0 ${un}DeleteListed
        Push $0
        Call ${un}ForEachListed
        Call ${un}KeepLeft
        Push $made_top
        StrCpy $made_top $earlier_made
        Call ${un}RemoveMadeFolders
        Pop $made_top
        StrCpy $INSTDIR $1
        StrCpy $list_base $INSTDIR
        Pop $1
        Pop $0
    FunctionEnd

    ; A run under way is named outside its folder too, under the key, from before its
    ; first change to after its last: its folder, whether it installs or uninstalls,
    ; whether it made that folder, the earlier installation elsewhere it is to remove,
    ; and, once past its point of no return, that it is. The next run, whatever folder it
    ; is given, finishes or undoes it first (FinishStoppedRun).
    Function ${un}MarkRun
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_FOLDER}" "$INSTDIR"
!if "${un}" == "un."
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_KIND}" uninstall
!else
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_KIND}" install
!endif
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_EARLIER}" "$earlier_folder"
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_COMMITTED}"
        ; The folder, where it is not there yet, and those around it that are not either:
        ; the topmost of them is named, so that an undone run removes all it made.
        StrCpy $made_top ""
        ${IfNot} ${FileExists} "$INSTDIR\*.*"
            Push $0
            Push $1
            StrCpy $made_top $INSTDIR
            ${Do}
                Push $made_top
                Call ${un}ParentFolder
                Pop $0
                StrLen $1 $0
                ${If} $1 <= 2
                ${OrIf} ${FileExists} "$0\*.*"
                    ${Break}
                ${EndIf}
                StrCpy $made_top $0
            ${Loop}
            Pop $1
            Pop $0
        ${EndIf}
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_MADE_FOLDER}" "$made_top"
        ; On the disk before the run's first change, so that no power cut leaves a change
        ; that nothing names.
        Call ${un}FlushKey
    FunctionEnd

    ; Pushes 1 when the folder below the top of the stack may be the topmost one that a run
    ; made for the folder on top: "", that folder, or one around it, as MarkRun names it;
    ; 0 otherwise.
    Function ${un}MadeFor
        Exch $0
        Exch
        Exch $1
        Push $2
        ${If} $1 == ""
            StrCpy $0 1
        ${Else}
            StrLen $2 "$1\"
            StrCpy $2 "$0\" $2
            ${If} $2 == "$1\"
                StrCpy $0 1
            ${Else}
                StrCpy $0 0
            ${EndIf}
        ${EndIf}
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Sets $made_top to the folder that the key names as made for the installation in the
    ; folder on the stack, where it is that folder or one around it; else "".
    Function ${un}ReadMadeFolder
        Exch $0
        Push $1
        ReadRegStr $made_top HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}"
        Push $made_top
        Push $0
        Call ${un}MadeFor
        Pop $1
        ${IfThen} $1 = 0 ${|} StrCpy $made_top "" ${|}
        Pop $1
        Pop $0
    FunctionEnd

    ; An undone run: the folders it made for $INSTDIR ($made_top and those inside it down
    ; to $INSTDIR), each removed once empty. After an uninstall, the folders that its
    ; install made, the same way.
    Function ${un}RemoveMadeFolders
        Push $0
        Push $1
        ${If} $made_top != ""
            StrCpy $0 $INSTDIR
            ${Do}
                ${If} ${FileExists} "$0\*.*"
                    ClearErrors
                    RMDir $0
                    ${IfThen} ${Errors} ${|} ${Break} ${|}
                ${EndIf}
                ${IfThen} $0 == $made_top ${|} ${Break} ${|}
                Push $0
                Call ${un}ParentFolder
                Pop $0
                StrLen $1 $0
            ${LoopUntil} $1 <= 2
        ${EndIf}
        Pop $1
        Pop $0
    FunctionEnd

    ; The point of no return is past: the run is to be finished, not undone. On the disk
    ; before anything that the run replaces goes, as ${REMOVE_LIST} is.
    Function ${un}MarkRunPastNoReturn
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${RUN_COMMITTED}" 1
        Call ${un}FlushKey
    FunctionEnd

    Function ${un}ForgetRun
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_FOLDER}"
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_KIND}"
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_EARLIER}"
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_COMMITTED}"
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${RUN_MADE_FOLDER}"
        DeleteRegKey /ifempty HKCU "${UNINSTALL_KEY}"
    FunctionEnd

    ; An uninstall's last step, once all else of ours is gone from $INSTDIR: the
    ; shortcuts and the key's values that name the installation, where the key names this
    ; folder; then the files they named; then the mark of the run, which names the folder
    ; until its last file of ours is gone. Each step is on the disk before the next, so
    ; that no power cut leaves a file of ours that nothing names, or a name of a file that
    ; is gone. Sets $made_top to the folder the key named as made for it, or "".
    Function ${un}RemoveNames
        Push $0
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            Push $0
            Push $INSTDIR
            Call ${un}SameFolder
            Pop $0
        ${Else}
            StrCpy $0 0
        ${EndIf}
        StrCpy $made_top ""
        ${If} $0 = 1
            Push $INSTDIR
            Call ${un}ReadMadeFolder
            Delete "$SMPROGRAMS\${SHORTCUT}"
            Delete "$DESKTOP\${SHORTCUT}"
            !insertmacro NAMING_VALUES DELETE
            Call ${un}FlushKey
        ${EndIf}
        Delete "$INSTDIR\${PROGRAM_EXE}"
!if "${un}" == "un."
        ${If} $EXEPATH == "$INSTDIR\uninstall.exe"
            Call un.MoveOwnImageOut
        ${Else}
            Delete "$INSTDIR\uninstall.exe"
        ${EndIf}
!else
        Delete "$INSTDIR\uninstall.exe"
!endif
        ${If} $0 = 1
            DeleteRegKey HKCU "${UNINSTALL_KEY}"
        ${Else}
            Call ${un}ForgetRun
        ${EndIf}
        Pop $0
    FunctionEnd

    ; A shortcut to the program at the path on the stack, written through to the disk. Its
    ; working folder, the output folder as it is made, is the program's. The output folder,
    ; also the process's working one, is then the temporary files: a folder in use as the
    ; working one cannot be removed, and this run may yet remove the one it was (an
    ; uninstaller that finishes an install elsewhere, then follows it).
    Function ${un}MakeShortcut
        Exch $0
        SetOutPath $INSTDIR
        CreateShortcut $0 "$INSTDIR\${PROGRAM_EXE}"
        SetOutPath $TEMP
        Push $0
        Call ${un}FlushFile
        Pop $0
        Pop $0
    FunctionEnd

    ; Adds the files in the folder on the stack, and in its folders, to what is left: their
    ; paths below $INSTDIR, a line each.
    Function ${un}ListLeft
        Exch $0
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        StrLen $3 "$INSTDIR\"
        FindFirst $1 $2 "$0\*"
        ${DoUntil} $2 == ""
            ${If} $2 != "."
            ${AndIf} $2 != ".."
            ${AndIf} "$0\$2" != "$INSTDIR\${KEPT_LIST}"
            ${AndIf} "$0\$2" != $EXEPATH ; the uninstaller's own image, removed after it
                ${If} ${FileExists} "$0\$2\*.*"
                    Push "$0\$2"
                    Call ${un}ListLeft
                ${Else}
                    StrCpy $4 "$0\$2" "" $3 ; its path below $INSTDIR
                    ; A string holds NSIS_MAX_STRLEN characters: a long list ends with "…".
                    StrLen $5 $left
                    ${If} $5 < 700
                        StrCpy $left "$left$4$\r$\n"
                    ${Else}
                        StrCpy $5 $left 3 -3
                        ${IfThen} $5 != "…$\r$\n" ${|} StrCpy $left "$left…$\r$\n" ${|}
                    ${EndIf}
                ${EndIf}
            ${EndIf}
            FindNext $1 $2
        ${Loop}
        FindClose $1
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; The folder without this program, removed once empty; else what is left in it, a
    ; user's files, in $left and listed in ${KEPT_LIST}, which marks the folder as this
    ; program's for the next install.
    Function ${un}KeepLeft
        Push $0
        StrCpy $left ""
        Delete "$INSTDIR\${KEPT_LIST}"
        RMDir "$INSTDIR"
        ${If} ${FileExists} "$INSTDIR\*.*"
            Push $INSTDIR
            Call ${un}ListLeft
        ${EndIf}
        ${If} $left != ""
            FileOpen $0 "$INSTDIR\${KEPT_LIST}" w
            FileWriteUTF16LE $0 "; ${PROGRAM_NAME}: 제거한 뒤 남은 사용자의 파일$\r$\n$left"
            !insertmacro END_LIST $0
            FileClose $0
            Push "$INSTDIR\${KEPT_LIST}"
            Call ${un}FlushFile
            Pop $0
        ${EndIf}
        Pop $0
    FunctionEnd

    ; Pushes 1 when the values under the key that name a run under way, in $INSTDIR, can be
    ; used, 0 otherwise. They are written by any program of the user's as the folder is, and
    ; may be stale (the folder deleted by hand since), so they name a run of ours only
    ; where its folder holds an installation of ours (its record, marks or uninstaller),
    ; with the program and the uninstaller there once it was past its point of no return;
    ; its kind is one of the two; the folder it made, if any, is that folder or one around
    ; it.
    Function ${un}RunValuesUsable
        Push $0
        Push $1
        Push $2
        StrCpy $0 0
        Push $INSTDIR
        Call ${un}OurInstallation
        Pop $1
        ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "${RUN_KIND}"
        ${If} $1 = 1
            ${If} $2 == install
            ${OrIf} $2 == uninstall
                StrCpy $0 1
            ${EndIf}
        ${EndIf}
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "${RUN_MADE_FOLDER}"
        Push $1
        Push $INSTDIR
        Call ${un}MadeFor
        Pop $1
        ${IfThen} $1 = 0 ${|} StrCpy $0 0 ${|}
        ; Past its point of no return, an uninstall removes them.
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "${RUN_COMMITTED}"
        ${If} $1 == 1
        ${AndIf} $2 == install
            ${IfNot} ${FileExists} "$INSTDIR\${PROGRAM_EXE}"
            ${OrIfNot} ${FileExists} "$INSTDIR\uninstall.exe"
                StrCpy $0 0
            ${EndIf}
        ${EndIf}
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Before anything else: a run that the key names as under way, in whatever folder, is
    ; finished when it was past its point of no return (an install's folder named by the
    ; key and its shortcuts, and the earlier installation elsewhere removed; an
    ; uninstall's last step done), undone when not (a folder it made, left empty,
    ; removed). Where the finished install moved the installation out of the uninstaller's
    ; folder, the uninstaller follows it.
    Function ${un}FinishStoppedRun
        Push $0
        Push $1
        Push $2
        StrCpy $2 $INSTDIR
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RUN_FOLDER}"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
            Call ${un}RunValuesUsable
            Pop $0
            ${IfThen} $0 = 0 ${|} Call ${un}ForgetRun ${|}
        ${EndIf}
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RUN_FOLDER}"
        ${If} $0 != ""
            StrCpy $recovered ""
            Call ${un}MakeFolderFree
            Call ${un}Recover
            ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RUN_COMMITTED}"
            StrCpy $1 0
            ${If} $recovered == finished
                StrCpy $1 1
            ${ElseIf} $recovered == ""
            ${AndIf} $0 == 1
                StrCpy $1 1
            ${EndIf}
            ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${RUN_KIND}"
            ${If} $1 = 0
                ReadRegStr $made_top HKCU "${UNINSTALL_KEY}" "${RUN_MADE_FOLDER}"
                Call ${un}RemoveMadeFolders
                Call ${un}ForgetRun
            ${ElseIf} $0 == uninstall
                Call ${un}RemoveNames
                Call ${un}KeepLeft
                Call ${un}RemoveMadeFolders
            ${Else}
                !insertmacro FOLDER_VALUES WRITE
                ReadRegStr $made_top HKCU "${UNINSTALL_KEY}" "${RUN_MADE_FOLDER}"
                !insertmacro WRITE_MADE_FOLDER
                Push "$SMPROGRAMS\${SHORTCUT}"
                Call ${un}MakeShortcut
                ${If} ${FileExists} "$DESKTOP\${SHORTCUT}"
                    Push "$DESKTOP\${SHORTCUT}"
                    Call ${un}MakeShortcut
                ${EndIf}
                ; The key names the installation here before the earlier one goes.
                Call ${un}FlushKey
                ReadRegStr $earlier_folder HKCU "${UNINSTALL_KEY}" "${RUN_EARLIER}"
                ${If} $earlier_folder != ""
                    Push $earlier_folder
                    Push $INSTDIR
                    Call ${un}SameFolder
                    Pop $0
                    ; Only an installation of ours, never another program's folder.
                    ${If} $0 = 0
                        Push $earlier_folder
                        Call ${un}EarlierToRemove
                        Pop $0
                        IntOp $0 1 - $0
                    ${EndIf}
                    ${If} $0 = 0
                        StrCpy $earlier_made ""
                        Call ${un}RemoveEarlierElsewhere
!if "${un}" == "un."
                        ; The uninstaller then uninstalls the installation where it now is.
                        Push $earlier_folder
                        Push $2
                        Call ${un}SameFolder
                        Pop $0
                        ${IfThen} $0 = 1 ${|} StrCpy $2 $INSTDIR ${|}
!endif
                    ${EndIf}
                ${EndIf}
                StrCpy $earlier_folder ""
                Call ${un}ForgetRun
            ${EndIf}
        ${EndIf}
        StrCpy $INSTDIR $2
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd
!macroend
; The key's values that name the installation, in one list: an install writes them
; (NAMING_VALUES WRITE), an uninstall deletes them before the files (NAMING_VALUES DELETE).
!macro NAMING_VALUES op
    !insertmacro ${op}_VALUE Str DisplayName "${PROGRAM_NAME}"
    !insertmacro ${op}_VALUE Str DisplayVersion "${PROGRAM_VERSION}"
    !insertmacro ${op}_VALUE Str Publisher "${PUBLISHER}"
    !insertmacro FOLDER_VALUES ${op}
    !insertmacro ${op}_VALUE DWORD NoModify 1
    !insertmacro ${op}_VALUE DWORD NoRepair 1
    !insertmacro ${op}_VALUE DWORD EstimatedSize $estimated_kb
    !insertmacro ${op}_MADE_FOLDER
!macroend
; Those that name the installation's folder, which a finished run elsewhere writes anew.
!macro FOLDER_VALUES op
    !insertmacro ${op}_VALUE Str DisplayIcon "$INSTDIR\${PROGRAM_EXE}"
    !insertmacro ${op}_VALUE Str InstallLocation "$INSTDIR"
    !insertmacro ${op}_VALUE Str UninstallString '"$INSTDIR\uninstall.exe"'
    !insertmacro ${op}_VALUE Str QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
!macroend
!macro WRITE_VALUE type name value
    WriteReg${type} HKCU "${UNINSTALL_KEY}" "${name}" `${value}`
!macroend
!macro DELETE_VALUE type name value
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "${name}"
!macroend
; Once an install is past its point of no return: the folders it made for its folder
; ($made_top), named under the key; none where it went into a folder that was there
; already, but for an upgrade in place, whose folder's are kept.
!macro WRITE_MADE_FOLDER
    ${If} $made_top != ""
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}" "$made_top"
    ${ElseIf} $earlier_folder != ""
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}"
    ${EndIf}
!macroend
!macro DELETE_MADE_FOLDER
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}"
!macroend
; In Recover: a mark there that is not whole and well formed stops the run, nothing
; changed, with a box that names it; one that is, is read from the copy checked.
!macro TRUSTED_MARK mark
    Delete "$PLUGINSDIR\checked\${mark}"
    ${If} ${FileExists} "$INSTDIR\${mark}"
        Push "$INSTDIR\${mark}"
        Push "$PLUGINSDIR\checked\${mark}"
        Call ${UN}TrustedList
        Pop $0
        ${If} $0 = 0
            !insertmacro REFUSE "멈춘 설치나 제거의 기록 파일이 손상되어 있어서 아무것도 바꾸지 않았습니다.$\r$\n$\r$\n$INSTDIR\${mark}$\r$\n$\r$\n그 옆의 파일들은 이전 버전의 것입니다.$\r$\n필요한 파일을 옮긴 뒤 $INSTDIR\${ASIDE} 폴더를 지우고 ${RUN_AGAIN}"
        ${EndIf}
    ${EndIf}
!macroend
; In KeptAdbFile: $1 becomes 1 for the ADB file's name.
!macro KEEP_ADB_FILE name
    ${IfThen} $0 == ${name} ${|} StrCpy $1 1 ${|}
!macroend
